#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// Base of every error the programs raise on purpose. The text is what the
// error box shows, so it is kept as a QString and handed out as UTF-8 to
// std::exception users.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

// A registry value that cannot be read or written (missing where it must
// exist, or stored under another kind than the one asked for).
class RegistryError : public Error {
  public:
    using Error::Error;
};

// What went wrong with a database, as far as the user needs to know it: the
// same fault gives the same kind whatever words the driver or the server
// chose for it this time.
enum class DbFault {
    Other,         // anything else: a statement the database refused, say
    Busy,          // locked by another session or program; waited for in vain
    NoAnswer,      // the server did not answer in time
    NoConnection,  // no session: not logged on, lost, or the server unreachable
    FileMissing,   // the database file is no longer at its path
};

// Any failure of a database connection or statement; the text is the
// driver's own (or ours, where we know better), the kind what it means.
class DatabaseError : public Error {
  public:
    explicit DatabaseError(const QString& text, DbFault kind = DbFault::Other)
        : Error(text), kind_(kind) {}
    DbFault kind() const { return kind_; }

  private:
    DbFault kind_;
};

// Text of any exception object, for the error box.
QString ErrorText(const std::exception& e);

// Text of an error that brings none of its own (an exception of no known kind).
QString UnknownErrorText();

}  // namespace platform
