// The floor of the start-up: a static program that writes its one argument
// (the bytes of pipehead's drawn help screen) in one write() and ends.
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    return ::write(STDOUT_FILENO, argv[1], std::strlen(argv[1])) < 0 ? 1 : 0;
}
