#include "zelt_application.h"

int main(int argc, char** argv) {
    ZeltApplication application(argc, argv);
    return application.Run();
}
