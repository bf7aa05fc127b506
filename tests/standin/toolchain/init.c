// Stands in for the toolchain's init. It runs the image's programs and reads its configuration, so that the kernel
// measures and appraises them; then it prints the kernel's measurements and turns the machine off.

#include <errno.h>
#include <glob.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

static void attach(const char* source, const char* target, const char* type, unsigned long flags) {
    if (mount(source, target, type, flags, NULL) != 0) {
        printf("init: cannot mount %s: %s\n", target, strerror(errno));
    }
}

static void run(char* path) {
    if (strcmp(path, "/sbin/init") == 0) {
        return;
    }
    char* arguments[] = {path, NULL};
    pid_t child = 0;
    int status = 0;
    const int error = posix_spawn(&child, path, NULL, NULL, arguments, NULL);
    if (error == 0 && waitpid(child, &status, 0) == child) {
        printf("init: ran %s: status %d\n", path, status);
    } else {
        printf("init: cannot run %s: %s\n", path, strerror(error));
    }
}

static void open_file(char* path) {
    struct stat status;
    if (lstat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    FILE* file = fopen(path, "r");
    if (file == NULL) {
        printf("init: cannot read %s: %s\n", path, strerror(errno));
    } else {
        fclose(file);
    }
}

static void for_each(const char* pattern, void (*action)(char*)) {
    glob_t found;
    if (glob(pattern, GLOB_BRACE, NULL, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            action(found.gl_pathv[i]);
        }
        globfree(&found);
    }
}

static void print_measurements(void) {
    char line[512];
    FILE* list = fopen("/sys/kernel/security/ima/ascii_runtime_measurements", "r");
    while (list != NULL && fgets(line, sizeof line, list) != NULL) {
        printf("measured: %s", line);
    }
}

int main(void) {
    setvbuf(stdout, NULL, _IONBF, 0);
    puts("\ninit: started");
    attach("sysfs", "/sys", "sysfs", 0);
    attach("securityfs", "/sys/kernel/security", "securityfs", 0);
    attach("devtmpfs", "/dev", "devtmpfs", 0);
    attach("/dev/nvme0n1p3", "/usr", "ext4", MS_RDONLY);
    attach("/dev/nvme0n1p4", "/var", "ext4", MS_RDONLY);

    for_each("{/sbin,/usr/bin}/*", run);
    for_each("{/etc,/usr/etc}/{*,*/*}", open_file);
    print_measurements();

    puts("init: done");
    tcdrain(STDOUT_FILENO);
    return reboot(RB_POWER_OFF);
}
