// The registry: keys below four roots, with named values of any type.
//
// The registry lives in memory, is safe to use from several threads at once, and is loaded from
// and saved to a file in the device folder by the device itself (boot and shutdown). Key and
// value names are compared without regard to case. Every function returns ERROR_SUCCESS or a
// Windows error code (it does not set the last error).
// As on Windows CE, the access rights asked for (samDesired) are not checked.
#ifndef WINCE_REGISTRY_H
#define WINCE_REGISTRY_H

#include "wince/base.h"

typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x00020019
#define KEY_WRITE 0x00020006
#define KEY_EXECUTE 0x00020019
#define KEY_ALL_ACCESS 0x000F003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// Opens hKey\lpSubKey ("a\b\c"; NULL or "" opens hKey itself again). ERROR_FILE_NOT_FOUND when
// it does not exist. The key is closed with RegCloseKey.
LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                          PHKEY phkResult);
// Opens hKey\lpSubKey, creating every missing key on the way; *lpdwDisposition (when given)
// tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. FIXME: REG_OPTION_VOLATILE keys are saved
// like the others.
LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                            DWORD dwOptions, REGSAM samDesired,
                            LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                            LPDWORD lpdwDisposition);
// Reads a value (NULL or "" names the key's default value). *lpType gets its type. With lpData
// NULL, *lpcbData gets the size; with a buffer of *lpcbData bytes that is too small the result is
// ERROR_MORE_DATA, *lpcbData gets the size needed and the buffer is not written.
// ERROR_FILE_NOT_FOUND when the value does not exist.
LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                             LPBYTE lpData, LPDWORD lpcbData);
// Creates or replaces a value with cbData bytes of any type, kept exactly as given.
LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                           const BYTE* lpData, DWORD cbData);
// The name of the dwIndex-th subkey (in name order, without regard to case) into lpName, a buffer
// of *lpcName characters; on success *lpcName gets the length without the terminator. A name that
// does not fit (with its terminator) gives ERROR_MORE_DATA, *lpcName then gets the characters
// needed with the terminator. ERROR_NO_MORE_ITEMS past the last subkey. lpClass gets an empty
// class; *lpftLastWriteTime the subkey's last change.
LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcName,
                          LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcClass,
                          PFILETIME lpftLastWriteTime);
// The dwIndex-th value (in the order the values were created): its name into lpValueName
// (*lpcValueName characters, as for RegEnumKeyExW), its type, and its data as for
// RegQueryValueExW. When the name or the data does not fit, the result is ERROR_MORE_DATA,
// nothing is copied, *lpcbData gets the data size and *lpcValueName (when the name does not fit)
// the characters needed with the terminator. ERROR_NO_MORE_ITEMS (259) past the last value.
LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcValueName,
                          LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes hKey\lpSubKey with all its subkeys (the Windows CE behaviour). Handles still open on a
// deleted key give ERROR_KEY_DELETED. A root cannot be deleted (ERROR_ACCESS_DENIED).
LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Counts and longest lengths of a key's subkeys and values (names in characters without the
// terminator, data in bytes). Any pointer may be NULL.
LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcClass, LPDWORD lpReserved,
                             LPDWORD lpcSubKeys, LPDWORD lpcMaxSubKeyLen, LPDWORD lpcMaxClassLen,
                             LPDWORD lpcValues, LPDWORD lpcMaxValueNameLen,
                             LPDWORD lpcMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                             PFILETIME lpftLastWriteTime);
LONG WINAPI RegCloseKey(HKEY hKey);

#define RegOpenKeyEx RegOpenKeyExW
#define RegCreateKeyEx RegCreateKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumValue RegEnumValueW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
#define RegQueryInfoKey RegQueryInfoKeyW

#endif
