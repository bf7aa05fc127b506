// Stands in for the toolchain's init. It runs the image's programs and reads its configuration, so that the kernel
// measures and appraises them; then it prints the kernel's measurements and turns the machine off.

#include <errno.h>
#include <fcntl.h>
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

// The kernel's built-in policy appraises only what root owns, and the daemons are not root's. So init, which that
// policy has appraised, replaces it before it opens anything else: every file of the root and deployment partitions
// is measured when it is run, mapped to run or read, and appraised whoever owns it. The data partition changes while
// the server runs, and is left out. The kernel takes one policy, and then removes the file.
static const char* const policy_path = "/sys/kernel/security/ima/policy";
static const char* const measured_partitions[] = {"/dev/nvme0n1p2", "/dev/nvme0n1p3"};
static const char* const rules_of_a_partition[] = {
    "measure func=BPRM_CHECK fsuuid=%s\n",
    "measure func=MMAP_CHECK mask=MAY_EXEC fsuuid=%s\n",
    "measure func=FILE_CHECK mask=MAY_READ fsuuid=%s\n",
    "appraise fsuuid=%s\n",
};

// The UUID of the ext4 file system on a device, in the kernel's form, from its superblock.
static int read_uuid(const char* device, char uuid[37]) {
    unsigned char super[1024];
    const int file = open(device, O_RDONLY | O_CLOEXEC);
    const ssize_t got = file < 0 ? -1 : pread(file, super, sizeof super, 1024);
    const char* problem = got < 0 ? strerror(errno) : NULL;
    if (file >= 0) {
        close(file);
    }
    if (problem == NULL && (got != (ssize_t)sizeof super || super[0x38] != 0x53 || super[0x39] != 0xef)) {
        problem = "not ext4";
    }
    if (problem != NULL) {
        printf("init: cannot read %s: %s\n", device, problem);
        return -1;
    }
    const unsigned char* u = super + 0x68;
    snprintf(uuid, 37, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1], u[2], u[3],
             u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
    return 0;
}

// One rule a write: the kernel reads no more, and drops the whole policy if it refuses a rule.
static int add_rules(int policy, const char* device) {
    char uuid[37];
    if (read_uuid(device, uuid) != 0) {
        return -1;
    }
    for (size_t i = 0; i < sizeof rules_of_a_partition / sizeof *rules_of_a_partition; ++i) {
        char rule[128];
        const int length = snprintf(rule, sizeof rule, rules_of_a_partition[i], uuid);
        if (write(policy, rule, length) != length) {
            printf("init: cannot load the policy: %s: %s", strerror(errno), rule);
            return -1;
        }
    }
    return 0;
}

static int load_policy(void) {
    const int policy = open(policy_path, O_WRONLY | O_CLOEXEC);
    if (policy < 0) {
        printf("init: cannot load the policy: %s\n", strerror(errno));
        return -1;
    }
    int status = 0;
    for (size_t i = 0; status == 0 && i < sizeof measured_partitions / sizeof *measured_partitions; ++i) {
        status = add_rules(policy, measured_partitions[i]);
    }
    close(policy);
    return status;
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
    if (load_policy() == 0) {
        attach("/dev/nvme0n1p3", "/usr", "ext4", MS_RDONLY);
        attach("/dev/nvme0n1p4", "/var", "ext4", MS_RDONLY);
        for_each("{/sbin,/usr/bin}/*", run);
        for_each("{/etc,/usr/etc}/{*,*/*}", open_file);
    }
    print_measurements();

    puts("init: done");
    tcdrain(STDOUT_FILENO);
    return reboot(RB_POWER_OFF);
}
