// Stands in for the measurement daemon: it tells how many entries the kernel's measurement list holds.

#include <stdio.h>

int main(void) {
    if (puts("This is the stand-in trovand.") < 0) {
        return 1;
    }
    FILE* list = fopen("/sys/kernel/security/ima/ascii_runtime_measurements", "r");
    if (list == NULL) {
        return 0; // no kernel measures here
    }
    int entries = 0;
    for (int c = getc(list); c != EOF; c = getc(list)) {
        entries += c == '\n';
    }
    fclose(list);
    return printf("trovand: %d measurements so far\n", entries) < 0;
}
