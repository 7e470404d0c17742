// The floor of the echo latency: a raw-mode program that writes back each
// byte it reads, and nothing else. Ctrl+\ (28) ends it.
#include <termios.h>
#include <unistd.h>

int main() {
    termios saved{}, raw{};
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    char c;
    while (read(0, &c, 1) == 1 && c != 28) [[maybe_unused]] auto n = write(1, &c, 1);
    tcsetattr(0, TCSANOW, &saved);
}
