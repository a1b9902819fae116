/*
 * Passes the arguments to runHost and returns its result as exit code.
 */
#include "host/run_host.h"

int main(int argc, char** argv)
{
    return host::runHost(argc, argv);
}
