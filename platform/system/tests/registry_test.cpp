/*
 * Tests a file-backed implementation of the Win32 registry calls. RegistryTest points
 * QUILLEX_REGISTRY_DIR at a new temporary folder for each test, so every test starts with empty
 * hives. The tests drive create, set, query, enumerate and delete calls and check their return
 * codes, case-insensitive lookup, the separation between roots, and the hive's text file. One test
 * forks several processes that write at the same time. The last two tests build sys::RegistryKey
 * trees directly, round-tripping them through Serialize_Hive and Parse_Hive and feeding damaged
 * hive text to the parser.
 */
#include "system/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "system/registry_hive.h"
#include "test_folder.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // folder_ is constructed before SetUp runs, so the path already exists here. The overwrite flag
  // 1 replaces any value left in the environment. The hive files, such as machine.reg, are then
  // expected inside this folder.
  void SetUp() override { setenv("QUILLEX_REGISTRY_DIR", folder_.Path().c_str(), 1); }
  void TearDown() override { unsetenv("QUILLEX_REGISTRY_DIR"); }

  // EXPECT_EQ is used rather than ASSERT_EQ because ASSERT_EQ can only appear in a void function.
  // disposition may be null when the caller does not care whether the key is new or already
  // existed.
  static HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                                KEY_WRITE, nullptr, &key, disposition)));
    return key;
  }
  // The size passed is text.size() + 1, so the terminating zero is stored as well: "Arial" is
  // stored as 6 bytes.
  static void Set_Text(HKEY key, const char* name, const std::string& text) {
    ASSERT_EQ(ERROR_SUCCESS,
              static_cast<DWORD>(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                                static_cast<DWORD>(text.size() + 1))));
  }
  // Builds the result from the returned size, so the stored zero stays at the end of the string.
  // Any failure gives "<missing>", which differs from every expected value in these tests. Data
  // longer than 256 bytes does not fit the buffer.
  static std::string Query_Text(HKEY key, const char* name) {
    char buffer[256];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
      return "<missing>";
    }
    EXPECT_EQ(REG_SZ, type);
    return std::string(buffer, size);
  }

  TestFolder folder_;
};

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypesAndSizes) {
  DWORD disposition = 0;
  // The folder starts empty, so this first create must report a new key.
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Tarnwick Software\\Cellarist\\Preferences", &disposition);
  EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
  Set_Text(key, "FaceName", "Arial");
  // A null name sets the key's default value, which is read back below with the empty name "".
  Set_Text(key, nullptr, "default");
  DWORD number = 50;
  ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegSetValueExA(key, "PageSize", 0, REG_DWORD,
                                                             reinterpret_cast<BYTE*>(&number), sizeof number)));
  RegCloseKey(key);

  HKEY read = nullptr;
  // Every part of this path differs in case from the created one, so the open succeeds only if key
  // lookup ignores case.
  ASSERT_EQ(ERROR_SUCCESS,
            static_cast<DWORD>(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\TARNWICK SOFTWARE\\cellarist\\preferences",
                                             0, KEY_READ, &read)));
  EXPECT_EQ(std::string("Arial", 6), Query_Text(read, "facename"));  // the terminating zero is kept
  EXPECT_EQ(std::string("default", 8), Query_Text(read, ""));
  DWORD type = 0, got = 0, size = sizeof got;
  ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegQueryValueExA(read, "PageSize", nullptr, &type,
                                                               reinterpret_cast<BYTE*>(&got), &size)));
  EXPECT_EQ(REG_DWORD, type);
  EXPECT_EQ(50u, got);

  // Size queries and short buffers.
  size = 0;
  // With a null data buffer and a size pointer, the query only reports the needed size: 6 for
  // "Arial" plus its zero.
  EXPECT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegQueryValueExA(read, "FaceName", nullptr, nullptr, nullptr, &size)));
  EXPECT_EQ(6u, size);
  char small[3];
  size = sizeof small;
  // A 3-byte buffer is too small, so the call fails with ERROR_MORE_DATA and still sets size to
  // the 6 bytes needed.
  EXPECT_EQ(ERROR_MORE_DATA, static_cast<DWORD>(RegQueryValueExA(read, "FaceName", nullptr, nullptr,
                                                                 reinterpret_cast<BYTE*>(small), &size)));
  EXPECT_EQ(6u, size);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            static_cast<DWORD>(RegQueryValueExA(read, "Missing", nullptr, nullptr, nullptr, &size)));
  RegCloseKey(read);

  // Creating a path that already exists opens that key and reports it through the disposition.
  HKEY again = Create(HKEY_CURRENT_USER, "Software\\Tarnwick Software\\Cellarist\\Preferences", &disposition);
  EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
  RegCloseKey(again);
}

TEST_F(RegistryTest, HivesAreSeparateAndMissingKeysAreReported) {
  // Only the key's existence matters here, so its handle is closed at once.
  RegCloseKey(Create(HKEY_CLASSES_ROOT, "CLSID\\{8A252525-B3EA-11D3-AEE3-00C0DF647817}\\InprocServer32"));
  HKEY key = nullptr;
  // The same subpath under another root is not found, which shows the roots are kept apart; the
  // failed open leaves key null.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, static_cast<DWORD>(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "CLSID", 0, KEY_READ, &key)));
  EXPECT_EQ(nullptr, key);
  EXPECT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegOpenKeyExA(HKEY_CLASSES_ROOT, "clsid", 0, KEY_READ, &key)));
  RegCloseKey(key);
  // A handle value the API never returned is rejected instead of being used.
  EXPECT_EQ(ERROR_INVALID_HANDLE, static_cast<DWORD>(RegCloseKey(reinterpret_cast<HKEY>(0x1234))));
  // The control byte in the name makes the create fail with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, static_cast<DWORD>(RegCreateKeyExA(HKEY_CURRENT_USER, "bad\x01name", 0, nullptr, 0,
                                                                        KEY_WRITE, nullptr, &key, nullptr)));
}

TEST_F(RegistryTest, SubkeysEnumerateInOrderKeepingTheirCase) {
  HKEY parent = Create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  // "QUILLEX" differs from "Quillex" only in case, so it opens the existing key, and the subkey
  // count stays 3.
  for (const char* name : {"Quillex", "alpha", "Beta"}) RegCloseKey(Create(parent, name));
  RegCloseKey(Create(parent, "QUILLEX"));  // the same key

  // values starts at 9 so that the check for 0 shows the call really wrote it.
  DWORD subkeys = 0, longest = 0, values = 9;
  ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subkeys, &longest,
                                                               nullptr, &values, nullptr, nullptr, nullptr, nullptr)));
  EXPECT_EQ(3u, subkeys);
  // The longest name is "Quillex", 7 characters, counted without its terminating zero.
  EXPECT_EQ(7u, longest);
  EXPECT_EQ(0u, values);

  std::vector<std::string> names;
  char name[64];
  // Enumerates until ERROR_NO_MORE_ITEMS. On success, length is the name length without the zero,
  // which is checked against strlen.
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    LSTATUS status = RegEnumKeyExA(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS)) break;
    ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(status));
    EXPECT_EQ(strlen(name), length);
    names.push_back(name);
  }
  // The order ignores case: alpha, Beta, Quillex (plain byte order would put "Beta" and "Quillex"
  // before "alpha"). Each key keeps the spelling of its first create.
  EXPECT_EQ((std::vector<std::string>{"alpha", "Beta", "Quillex"}), names);
  // Index 2 is "Quillex", and 3 characters cannot hold it, so the call reports ERROR_MORE_DATA.
  DWORD length = 3;
  EXPECT_EQ(ERROR_MORE_DATA,
            static_cast<DWORD>(RegEnumKeyExA(parent, 2, name, &length, nullptr, nullptr, nullptr, nullptr)));
  RegCloseKey(parent);
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  HKEY clsid = Create(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32");
  Set_Text(clsid, "ThreadingModel", "Apartment");
  // The value name matches regardless of case; the second delete then finds nothing.
  EXPECT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegDeleteValueA(clsid, "threadingmodel")));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, static_cast<DWORD>(RegDeleteValueA(clsid, "ThreadingModel")));

  HKEY root = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_ALL_ACCESS, &root)));
  // The delete is refused while the key still has a subkey. The child can be removed through a
  // two-part path written in another case, and then the parent can be deleted.
  EXPECT_EQ(ERROR_ACCESS_DENIED, static_cast<DWORD>(RegDeleteKeyA(root, "{X}")));  // it has a subkey
  EXPECT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegDeleteKeyA(root, "{x}\\inprocserver32")));
  EXPECT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegDeleteKeyA(root, "{X}")));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, static_cast<DWORD>(RegDeleteKeyA(root, "{X}")));

  // The open handle of a deleted key reports it.
  DWORD size = 0;
  // The clsid handle still refers to the removed InprocServer32 key. Writing through it fails too,
  // rather than bringing the key back.
  EXPECT_EQ(ERROR_KEY_DELETED, static_cast<DWORD>(RegQueryValueExA(clsid, nullptr, nullptr, nullptr, nullptr, &size)));
  EXPECT_EQ(ERROR_KEY_DELETED,
            static_cast<DWORD>(RegSetValueExA(clsid, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2)));
  RegCloseKey(clsid);
  RegCloseKey(root);
}

TEST_F(RegistryTest, HiveIsAReadableTextFile) {
  // Keys under HKEY_LOCAL_MACHINE are written to machine.reg in the test folder.
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Tarnwick Software\\Quillex");
  Set_Text(key, "Path", "/opt/quillex \"x\"");
  RegCloseKey(key);
  std::ifstream file(folder_.Path() + "/machine.reg");
  std::stringstream text;
  text << file.rdbuf();
  // The expected form is a bracketed key path, then "name"=sz:"data". Quotes and backslashes in
  // the data are escaped with a backslash, and the stored zero is written as \x00; the C++ literal
  // doubles every backslash.
  EXPECT_NE(std::string::npos, text.str().find("[Software\\Tarnwick Software\\Quillex]\n"
                                               "\"Path\"=sz:\"/opt/quillex \\\"x\\\"\\x00\"\n"));
}

// Four children each create 20 keys under Software\Race, holding p*100+k. If one writer overwrote
// another's changes, fewer than 80 subkeys would be found.
TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNoKey) {
  constexpr int kProcesses = 4;
  constexpr int kKeysEach = 20;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child ends through _exit. This keeps it from returning into the rest of the test body
    // and later tests, and from running destructors such as the fixture's TestFolder, which would
    // remove the folder the other processes share.
    if (pid == 0) {
      bool ok = true;
      for (int k = 0; k < kKeysEach; ++k) {
        std::string name = "Software\\Race\\P" + std::to_string(p) + "K" + std::to_string(k);
        HKEY key = nullptr;
        // Once ok is false, the && skips every later call in this child.
        ok = ok && RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
                       ERROR_SUCCESS;
        DWORD value = static_cast<DWORD>(p * 100 + k);
        ok = ok && RegSetValueExA(key, "N", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4) == ERROR_SUCCESS;
        RegCloseKey(key);
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    // Each child is reaped; exit status 0 means every one of its create and set calls succeeded.
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY race = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, &race)));
  DWORD subkeys = 0;
  RegQueryInfoKeyA(race, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  // 4 processes times 20 keys gives 80 subkeys.
  EXPECT_EQ(static_cast<DWORD>(kProcesses * kKeysEach), subkeys);
  HKEY one = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, static_cast<DWORD>(RegOpenKeyExA(race, "P3K19", 0, KEY_READ, &one)));
  DWORD value = 0, size = 4;
  RegQueryValueExA(one, "N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  // Key P3K19 was written by process 3 for k = 19, so its value is 3*100+19 = 319.
  EXPECT_EQ(319u, value);
  RegCloseKey(one);
  RegCloseKey(race);
}

// Names contain brackets including "]]", bytes above 0x7f, a quote and a backslash. The data
// covers every byte value 0 to 255, an empty REG_EXPAND_SZ, a 4-byte and a 1-byte REG_DWORD, the
// unlisted type 77 and a value on the root itself. All of it must come back equal after
// serializing and parsing. On failure, the parsed tree is printed in text form.
TEST(RegistryHiveTest, EveryByteAndTypeSurvivesTheTextForm) {
  sys::RegistryKey root;
  sys::RegistryKey* key = root.Find_Or_Add_Subkey("Odd [name]]", nullptr)->Find_Or_Add_Subkey("\xe9t\xe9", nullptr);
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
  key->Set_Value("", REG_SZ, all_bytes);
  key->Set_Value("q\"uote\\", REG_EXPAND_SZ, "");
  key->Set_Value("dword", REG_DWORD, std::string("\x2a\0\0\x80", 4));
  key->Set_Value("short dword", REG_DWORD, "\x01");
  key->Set_Value("binary", 77, all_bytes);
  root.Set_Value("root value", REG_SZ, "r");
  sys::RegistryKey parsed = sys::Parse_Hive(sys::Serialize_Hive(root));
  EXPECT_TRUE(sys::Equal_Hives(root, parsed)) << sys::Serialize_Hive(parsed);
}

// The text mixes a \r\n line end with values that are broken in different ways and a header with a
// control byte. Only A survives under [Good]. "Lost", which follows the rejected header, is not
// attached to Good, and [Good\Child] still parses with its @ default value.
TEST(RegistryHiveTest, DamagedLinesCostOnlyThemselves) {
  sys::RegistryKey root = sys::Parse_Hive(
      "[Good]\r\n"
      "\"A\"=sz:\"1\\x00\"\n"
      "\"B\"=sz:\"unterminated\n"
      "\"C\"=dword:12\n"
      "\"D\"=hex(3):0,1\n"
      "[Bad\\\\\x01]\n"
      "\"Lost\"=sz:\"x\"\n"
      "[Good\\Child]\n"
      "@=dword:0000000a\n");
  const sys::RegistryKey* good = root.Find_Subkey("good");
  ASSERT_NE(nullptr, good);
  ASSERT_EQ(1u, good->values.size());
  // A's data is "1" followed by the zero that \x00 stands for.
  EXPECT_EQ(std::string("1\0", 2), good->values[0].data);
  ASSERT_NE(nullptr, good->Find_Subkey("CHILD"));
  EXPECT_EQ(1u, good->Find_Subkey("child")->values.size());
  // The rejected [Bad...] section adds no key, so Good is the root's only subkey.
  EXPECT_EQ(1u, root.subkeys.size());
}

}  // namespace
