// Stands in for the audit daemon: it tells whom it runs as.

#include <stdio.h>
#include <unistd.h>

int main(void) {
    return printf("This is the stand-in auditd.\nauditd: running as user %u, group %u\n", (unsigned)getuid(),
                  (unsigned)getgid()) < 0;
}
