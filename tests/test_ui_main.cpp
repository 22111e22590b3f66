// Runs the window tests inside one application object, on the offscreen platform by default.
#include <gtest/gtest.h>

#include "zelt_application.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ZeltApplication application(argc, argv);  // with its error backstop; Run() is not called
    return RUN_ALL_TESTS();
}
