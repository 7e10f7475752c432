/*
 * Tests path resolution, storage initialization and seeding, failure cases, the installation
 * location and the free-space query. Each test works in its own temporary folder and overrides
 * environment variables through ScopedEnv, which restores them when the test ends. The vaultry
 * service is started only after Init_Storage_For_Current_User has prepared the file, and it is
 * stopped before the results are checked.
 */
#include "sitekeep/dir_file_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "vaultry/vaultry.h"

namespace sitekeep {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's life and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is copied into a string before setenv runs, because setenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Objects are destroyed in reverse order of construction, so two ScopedEnv objects for the same
  // variable, as with XDG_DATA_HOME below, restore the values in the right order.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and test name make the folder unique, so parallel or repeated runs do not
    // collide.
    dir_ = fs::temp_directory_path() / ("quillex-sitekeep-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run that stopped before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "install");
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives the owner full access to the folder so that remove_all can delete its entries. Errors
    // are ignored because the folder may already be gone.
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(Storage, QuillexHomeHoldsEverything) {
  // Every file is expected directly under this folder, with no "quillex" subfolder.
  ScopedEnv home("QUILLEX_HOME", (dir_ / "home").string());
  const DirFileManager files(nullptr);
  EXPECT_EQ(files.Get_User_Directory(), (dir_ / "home").string());
  for (const std::string& path : {files.Get_User_KB_File(), files.Get_User_Preferences_File(),
                                  files.Get_User_Dictionaries_File(), files.Get_User_UI_State_File()})
    EXPECT_EQ(fs::path(path).parent_path(), dir_ / "home") << path;
}

TEST_F(Storage, XdgFoldersOtherwise) {
  // Unset so the XDG variables take effect whatever the runner's environment holds.
  ScopedEnv home("QUILLEX_HOME", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", (dir_ / "data").string());
  ScopedEnv config("XDG_CONFIG_HOME", (dir_ / "config").string());
  const DirFileManager files(nullptr);
  EXPECT_EQ(files.Get_User_Directory(), (dir_ / "data" / "quillex").string());
  EXPECT_EQ(fs::path(files.Get_User_KB_File()).parent_path(), dir_ / "data" / "quillex");
  EXPECT_EQ(fs::path(files.Get_User_Preferences_File()).parent_path(), dir_ / "config" / "quillex");

  // A relative XDG value is ignored, so the folder comes from HOME plus "/.local/share".
  ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
  ScopedEnv user_home("HOME", (dir_ / "me").string());
  EXPECT_EQ(DirFileManager(nullptr).Get_User_Directory(), (dir_ / "me" / ".local" / "share" / "quillex").string());
}

TEST_F(Storage, InitCreatesTheFolderAndAWorkingDatabase) {
  // The nested folder does not exist yet, so init must create the intermediate folders too.
  ScopedEnv home("QUILLEX_HOME", (dir_ / "home" / "nested").string());
  ScopedEnv install("QUILLEX_INSTALL_DIR", (dir_ / "install").string());
  DirFileManager files(nullptr);
  // Only the dictionaries are shipped here; with no "init.DUriv", the knowledge-base file comes
  // from Prepare_Database.
  std::ofstream(dir_ / "install" / "init.Dictionaries") << "dictionaries";
  ASSERT_TRUE(files.Init_Storage_For_Current_User());
  EXPECT_TRUE(fs::is_regular_file(files.Get_User_KB_File()));
  std::ifstream dictionaries(files.Get_User_Dictionaries_File());
  std::string text;
  // Reads a single whitespace-separated word, which is enough to compare the content.
  dictionaries >> text;
  EXPECT_EQ(text, "dictionaries");
  EXPECT_EQ(files.Get_Base_Directory(), (dir_ / "install").string());
  EXPECT_EQ(files.Get_KB_Explorer(), (dir_ / "install" / "cellarist").string());

  // The service finds the same file.
  vaultry::Vaultry::Start(nullptr);
  const ULONG id = vaultry::DBCategoryManager().Create_Category("Mine", 0);
  vaultry::Vaultry::Stop();
  // An ID above 0 shows that the category was written to the prepared file.
  EXPECT_GT(id, 0u);
  // A second init keeps what is there.
  std::ofstream(dir_ / "install" / "init.Dictionaries") << "other";
  ASSERT_TRUE(files.Init_Storage_For_Current_User());
  std::ifstream again(files.Get_User_Dictionaries_File());
  again >> text;
  EXPECT_EQ(text, "dictionaries");
}

TEST_F(Storage, InitCopiesTheInstallationsKnowledgeBase) {
  // The first home's knowledge base becomes the installation's "init.DUriv", so the second home
  // must start from it.
  ScopedEnv install("QUILLEX_INSTALL_DIR", (dir_ / "install").string());
  {
    ScopedEnv home("QUILLEX_HOME", (dir_ / "first").string());
    ASSERT_TRUE(DirFileManager(nullptr).Init_Storage_For_Current_User());
    vaultry::Vaultry::Start(nullptr);
    vaultry::DBCategoryManager().Create_Category("Shipped", 0);
    vaultry::Vaultry::Compact_Database();
    vaultry::Vaultry::Stop();
    fs::copy_file(DirFileManager(nullptr).Get_User_KB_File(), dir_ / "install" / "init.DUriv");
  }
  ScopedEnv home("QUILLEX_HOME", (dir_ / "second").string());
  ASSERT_TRUE(DirFileManager(nullptr).Init_Storage_For_Current_User());
  vaultry::Vaultry::Start(nullptr);
  ledgerform::Tree<ledgerform::Criterium> tree;
  vaultry::DBCategoryManager().Get_All_Categories(tree);
  vaultry::Vaultry::Stop();
  // Exactly one category, "Shipped", shows the second file is the copy rather than a freshly
  // created database.
  ASSERT_EQ(tree.Get_Child_Count(), 1);
  EXPECT_STREQ(tree.Get_Child(0)->Get_Value().Get_Text(), "Shipped");
}

TEST_F(Storage, InitFailsWhereItCannotWrite) {
  // Root bypasses permission checks, so init would succeed and the test would not hold.
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::create_directories(dir_ / "locked");
  // The folder can be entered but nothing can be created inside it, so making "home" fails.
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  ScopedEnv home("QUILLEX_HOME", (dir_ / "locked" / "home").string());
  EXPECT_FALSE(DirFileManager(nullptr).Init_Storage_For_Current_User());
}

TEST_F(Storage, InitFailsWhenTheHomeIsAFile) {
  // The home path is a regular file, so no folder can be made there.
  std::ofstream(dir_ / "file") << "x";
  ScopedEnv home("QUILLEX_HOME", (dir_ / "file").string());
  EXPECT_FALSE(DirFileManager(nullptr).Init_Storage_For_Current_User());
}

TEST_F(Storage, TheInstallationIsWhereThisLibraryLies) {
  ScopedEnv install("QUILLEX_INSTALL_DIR", std::nullopt);
  const fs::path base = DirFileManager(nullptr).Get_Base_Directory();
  // With the variable unset, the installation is the folder of the loaded library, so this test
  // relies on libsitekeep.so being built as a shared library.
  EXPECT_TRUE(fs::exists(base / "libsitekeep.so")) << base;
}

TEST_F(Storage, FreeSpaceInWholeMegabytes) {
  // Assumes the temporary folder's disk has at least one megabyte free.
  EXPECT_GT(DirFileManager::Get_Meg_Free_Disk_Space(dir_.c_str()), 0u);
  // A file that does not exist yet is on its folder's disk.
  EXPECT_EQ(DirFileManager::Get_Meg_Free_Disk_Space((dir_ / "a" / "b.DUriv").c_str()) / 1024,
            DirFileManager::Get_Meg_Free_Disk_Space(dir_.c_str()) / 1024);
  EXPECT_EQ(DirFileManager::Get_Meg_Free_Disk_Space(""), 0u);
  EXPECT_EQ(DirFileManager::Get_Meg_Free_Disk_Space(nullptr), 0u);
  // The splash functions do nothing; the test only checks that they can be called.
  Show_Splash(158, nullptr);
  Hide_Splash(0);
}

}  // namespace
}  // namespace sitekeep
