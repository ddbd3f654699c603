#include "cli/command.h"

int main(int argc, char** argv) {
    return vx::cli::Main(argc, argv);
}
