#include "cli/command.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    const int rc = vx::cli::Main(argc, argv);
    vx::ReportExit(rc);
    return rc;
}
