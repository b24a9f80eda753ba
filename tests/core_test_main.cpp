#include <gtest/gtest.h>

#include <QCoreApplication>

// The computations are tested without widgets: no QApplication, no display.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
