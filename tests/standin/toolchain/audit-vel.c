// Stands in for the other audit daemon: it tells how long the system has been up.

#include <stdio.h>
#include <time.h>

int main(void) {
    struct timespec up;
    if (clock_gettime(CLOCK_BOOTTIME, &up) != 0) {
        return 1;
    }
    return printf("This is the stand-in audit-vel.\naudit-vel: up for %lld s\n", (long long)up.tv_sec) < 0;
}
