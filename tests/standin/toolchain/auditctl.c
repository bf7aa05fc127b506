// Stands in for the audit control program: it loads the rules it is given, which are none.

#include <stdio.h>

int main(int count, char** arguments) {
    if (puts("This is the stand-in auditctl.") < 0) {
        return 1;
    }
    for (int i = 1; i < count; ++i) {
        if (printf("auditctl: ignoring rule %s\n", arguments[i]) < 0) {
            return 1;
        }
    }
    return 0;
}
