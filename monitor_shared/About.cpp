/*
 * Builds the version line and the about dialog shared by both monitors. ProgramBuild gathers the
 * version and the program file's date. VersionText joins them, taking its separator from
 * BuildDateText and DateSeparator. TAboutBox builds its widgets and layout, fills the version
 * label through FormCreate, then fixes its size.
 */
#include "About.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "kvadrol_version.h"
#include "platform/handlers.h"
#include "platform/program_icon.h"

namespace monitor {

namespace {

const QString kNotice = QStringLiteral(
    "Квадрол — система контроля потребления электроэнергии\n"
    "Программа поставляется как есть, без каких-либо гарантий");
const QString kAddress = QStringLiteral("kvadrol@example.org");

// The separator of the locale's short date form: the first character between
// its fields; "/" when it has none.
QChar DateSeparator(const QLocale& locale) {
    // The scan stops at the first character that is not a letter, a quote or a space. "dd.MM.yyyy"
    // gives '.', and "yyyy-MM-dd" gives '-'. Quotes are skipped because they only enclose literal
    // text in a Qt format.
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace()) {
            return c;
        }
    }
    return QLatin1Char('/');
}

}  // namespace

BuildInfo ProgramBuild() {
    BuildInfo build;
    build.version = QStringLiteral(KVADROL_VERSION);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // If the file is not found, date stays invalid, and VersionText then leaves out the " сборка"
    // part.
    if (program.exists()) {
        build.date = program.lastModified().date();
    }
    return build;
}

// The fields always go day, month, two-digit year, whatever field order the locale uses; only the
// separator comes from the locale.
QString BuildDateText(const QDate& date, const QLocale& locale) {
    const QChar separator = DateSeparator(locale);
    return date.toString(QStringLiteral("dd")) + separator + date.toString(QStringLiteral("MM")) +
           separator + date.toString(QStringLiteral("yy"));
}

QString VersionText(const BuildInfo& build, const QLocale& locale) {
    // An empty version wins even when a date is present: no build date is shown then.
    if (build.version.isEmpty()) {
        return QStringLiteral("Версия неизвестна");
    }
    QString text = QStringLiteral("Версия ") + build.version;
    if (build.date.isValid()) {
        text += QStringLiteral(" сборка ") + BuildDateText(build.date, locale);
    }
    return text;
}

TAboutBox::TAboutBox(const QString& caption, const QString& title, QWidget* parent,
                     const BuildInfo& build)
    : ModalForm(parent, true) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(caption);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The 64 x 64 icon is centred in a fixed 121 x 73 cell, so the heading beside it keeps one
    // width.
    Image1->setFixedSize(121, 73);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(platform::ProgramIcon().pixmap(64, 64));
    Label2 = new QLabel(title, panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont titleFont = Label2->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    Label2->setFont(titleFont);
    Label_Ver = new QLabel(panel);
    Label_Ver->setObjectName(QStringLiteral("Label_Ver"));
    Label1 = new QLabel(kNotice, panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label6 = new QLabel(QStringLiteral("E-Mail: "), panel);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label5 = new QLabel(kAddress, panel);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setStyleSheet(QStringLiteral("color: blue"));
    // The address can be selected for copying only; no other interaction flag is set, so it does
    // not act as a link.
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SpeedButton1 = FlatButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("OK"),
                              QStyle::SP_DialogOkButton);

    auto* heading = new QVBoxLayout;
    heading->addWidget(Label2);
    heading->addWidget(Label_Ver);
    heading->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(heading, 1);
    auto* address = new QHBoxLayout;
    address->addWidget(Label6);
    address->addWidget(Label5);
    address->addStretch(1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addWidget(Label1);
    panelLayout->addLayout(address);
    panelLayout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton1);
    panelLayout->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    // With zero margins the sunken panel fills the dialog to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    platform::ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::BitBtn1Click);
    // FormCreate needs Label_Ver to exist, and it must run before the size is fixed so that
    // sizeHint counts the width of the version text.
    FormCreate(build);
    // A dialog border: the box keeps its size, at least 374 x 167.
    setFixedSize(sizeHint().expandedTo(QSize(374, 167)));
}

void TAboutBox::FormCreate(const BuildInfo& build) {
    Label_Ver->setText(VersionText(build));
}

void TAboutBox::BitBtn1Click() {
    accept();
}

}  // namespace monitor
