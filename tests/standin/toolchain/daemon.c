// Stands in for each daemon of the toolchain.

#include <stdio.h>

int main(void) {
    return puts("This is the stand-in " NAME ".") < 0;
}
