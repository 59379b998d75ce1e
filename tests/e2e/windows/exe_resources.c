/* What Explorer and the loader read from a program file: its icon's sizes, its version and its
 * manifest. Prints one line each:
 *     icon 16 32 48 256
 *     version FileVersion=1.04 ProductVersion=1.04 ProductName=Vistrel fixed=1.4.0.0
 *     manifest <the manifest's text on one line>
 * and "none" in place of what the file lacks.
 *
 *     exe_resources.exe PROGRAM.exe
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#pragma pack(push, 2)
/* Packed to 2 bytes so that an entry takes the 14 bytes it has in the resource. With default
   alignment the DWORD would round it up to 16, and every entry after the first would be read from
   the wrong place. */
typedef struct {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
} GroupEntry;
/* Laid over the locked resource itself. The array is declared with one entry, but count says how
   many follow; packing puts the first at offset 6, where default alignment would put it at 8. */
typedef struct {
    WORD reserved, type, count;
    GroupEntry entries[1];
} GroupHeader;
#pragma pack(pop)

static BOOL CALLBACK firstName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
    (void)module;
    (void)type;
    *(LPWSTR *)found = name;
    /* FALSE ends the enumeration, so the first icon group is the one kept. */
    return FALSE;
}

static void printIcon(HMODULE module) {
    LPWSTR name = NULL;
    EnumResourceNamesW(module, (LPCWSTR)RT_GROUP_ICON, firstName, (LONG_PTR)&name);
    HRSRC found = name ? FindResourceW(module, name, (LPCWSTR)RT_GROUP_ICON) : NULL;
    const GroupHeader *group = found ? LockResource(LoadResource(module, found)) : NULL;
    if (!group || group->count == 0) {
        printf("icon none\n");
        return;
    }
    printf("icon");
    for (WORD i = 0; i < group->count; ++i) {
        /* A BYTE ends at 255, so an icon 256 wide is stored as 0: widths 16, 32, 48, 0 print as 16
           32 48 256. */
        int width = group->entries[i].width ? group->entries[i].width : 256;
        printf(" %d", width);
    }
    printf("\n");
}

static void printVersion(const wchar_t *path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    void *info = size ? malloc(size) : NULL;
    if (!info || !GetFileVersionInfoW(path, 0, size, info)) {
        printf("version none\n");
        free(info);
        return;
    }
    printf("version");
    const wchar_t *names[] = {L"FileVersion", L"ProductVersion", L"ProductName"};
    for (int i = 0; i < 3; ++i) {
        wchar_t key[128];
        /* For the first name the key is \StringFileInfo\040904B0\FileVersion. Strings kept under
           another table are not found, and the line then goes without them. */
        swprintf(key, 128, L"\\StringFileInfo\\040904B0\\%ls", names[i]);
        wchar_t *value = NULL;
        UINT length = 0;
        if (VerQueryValueW(info, key, (void **)&value, &length) && length > 0) {
            /* The value points into info, which must stay allocated until the last print. */
            printf(" %ls=%ls", names[i], value);
        }
    }
    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    if (VerQueryValueW(info, L"\\", (void **)&fixed, &length) && fixed) {
        /* Each DWORD holds two parts, high word first: 0x00010004 gives 1.4. */
        printf(" fixed=%lu.%lu.%lu.%lu", (unsigned long)HIWORD(fixed->dwFileVersionMS),
               (unsigned long)LOWORD(fixed->dwFileVersionMS),
               (unsigned long)HIWORD(fixed->dwFileVersionLS),
               (unsigned long)LOWORD(fixed->dwFileVersionLS));
    }
    printf("\n");
    free(info);
}

static void printManifest(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), (LPCWSTR)RT_MANIFEST);
    const char *text = found ? LockResource(LoadResource(module, found)) : NULL;
    if (!text) {
        printf("manifest none\n");
        return;
    }
    DWORD size = SizeofResource(module, found);
    printf("manifest ");
    /* Bounded by the resource's size, as the text need not end in a zero. A CR LF pair becomes two
       blanks. */
    for (DWORD i = 0; i < size; ++i) {
        putchar(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
    }
    printf("\n");
}

int main(void) {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 2) {
        fprintf(stderr, "usage: exe_resources PROGRAM.exe\n");
        return 2;
    }
    /* Mapped as data, the program is read without its code being run. */
    HMODULE module =
        LoadLibraryExW(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        fprintf(stderr, "exe_resources: cannot open %ls (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 1;
    }
    printIcon(module);
    printVersion(argv[1]);
    printManifest(module);
    fflush(stdout);
    return 0;
}
