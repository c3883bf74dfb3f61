/*
 * Runs the GoogleTest tests under one QApplication, with folders and environment defaults prepared
 * first.
 */
#include <QApplication>
#include <gtest/gtest.h>
#include "test_process_home.h"

int main(int argc, char **argv)
{
    const TestProcessHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef LUDEX_TEST_DATA_DIR
    if (qEnvironmentVariableIsEmpty("LUDEX_TEST_DATA"))
        qputenv("LUDEX_TEST_DATA", LUDEX_TEST_DATA_DIR);
#endif
    // Qt reads QT_QPA_PLATFORM here, so it must be set earlier; app is destroyed before home.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
