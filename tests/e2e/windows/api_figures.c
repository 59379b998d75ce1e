/* What the Windows API itself says of the drives and the memory, for the test of the Windows
 * program to hold its window's figures against; built and run by gui_test.sh under Wine. One
 * line per drive: "drive", the root, its total and the bytes available to the caller (as
 * GetDiskFreeSpaceExW gives them); then "memory", the physical total and available, the commit
 * (page file) total and available (GlobalMemoryStatusEx). */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

int main(void) {
    wchar_t roots[512];
    const DWORD got = GetLogicalDriveStringsW(sizeof roots / sizeof roots[0], roots);
    if (got == 0 || got >= sizeof roots / sizeof roots[0]) {
        fprintf(stderr, "GetLogicalDriveStringsW failed\n");
        return 1;
    }
    for (const wchar_t* root = roots; *root != L'\0'; root += wcslen(root) + 1) {
        ULARGE_INTEGER available, total, free;
        if (GetDiskFreeSpaceExW(root, &available, &total, &free)) {
            printf("drive %c: %llu %llu\n", (char)root[0], (unsigned long long)total.QuadPart,
                   (unsigned long long)available.QuadPart);
        } else {
            printf("drive %c: failed %lu\n", (char)root[0], (unsigned long)GetLastError());
        }
    }
    MEMORYSTATUSEX memory;
    memory.dwLength = sizeof memory;
    if (!GlobalMemoryStatusEx(&memory)) {
        fprintf(stderr, "GlobalMemoryStatusEx failed\n");
        return 1;
    }
    printf("memory %llu %llu %llu %llu\n", (unsigned long long)memory.ullTotalPhys,
           (unsigned long long)memory.ullAvailPhys, (unsigned long long)memory.ullTotalPageFile,
           (unsigned long long)memory.ullAvailPageFile);
    return 0;
}
