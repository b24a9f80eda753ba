#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>

#include "spreadsheet_fixtures.h"

// The workbook layer needs no GUI: a core application is all these tests have.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        QString error;
        if (!spreadsheet_fixtures::EnsureFixtures(&error)) {
            std::fprintf(stderr, "Fixture workbooks could not be made: %s\n", qPrintable(error));
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
