/*
 * Tests the binary dictionary file format and the storage built on it. A DictionarySet serializes
 * as a fixed header, the ignored-words dictionary, and a counted list of user dictionaries;
 * parsing reads that layout back, merging ignored words and replacing user dictionaries. The
 * storage tests run Load_Dictionaries, Save_Dictionaries and Modify_Dictionaries_File against a
 * RecordingLock to check that each file access happens while the lock is held. The last two tests
 * fork processes that share a NamedMutexLock, to check that concurrent saves and a killed holder
 * both leave a file that loads.
 */
#include "wordlight/dictionaries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "test_files.h"

namespace wordlight {
namespace {

using ::testing::ElementsAre;

// The 11-byte key, padded with two zero bytes, followed by eight bytes of which the first is 1 and
// the rest are zero; every serialized file starts with these 19 bytes.
const std::string kHeader = std::string("DICT_FILE\0\0", 11) + Bytes({1, 0, 0, 0, 0, 0, 0, 0});

// Returns only the encoded name of the ignored dictionary. An empty set serializes as header,
// name, a 4-byte ignored word count and a 4-byte dictionary count, so cutting the header and the
// last 8 bytes leaves just the counted string.
std::string Counted(const std::string& text) {
  DictionarySet set;
  set.Get_Ignored().Set_Name(text);
  return set.Serialize().substr(kHeader.size(), set.Serialize().size() - kHeader.size() - 8);
}

// Collects user dictionary names in index order; Count and Get cover user dictionaries only, not
// the ignored one.
std::vector<std::string> Names(const DictionarySet& set) {
  std::vector<std::string> names;
  for (size_t i = 0; i < set.Count(); ++i) names.push_back(set.Get(i).Get_Name());
  return names;
}

// Ignored words and three user dictionaries.
void Fill(DictionarySet& set) {
  // Mixed case here lets the round trip show that words are stored lower-cased and sorted, with
  // "and" before "the".
  set.Ignore_Word("The");
  set.Ignore_Word("and");
  // ASSERT_TRUE inside a void helper only returns from Fill, so a caller carries on after a
  // failure here.
  ASSERT_TRUE(set.New_Dictionary("Fruit", {"apple", "Pear"}));
  ASSERT_TRUE(set.New_Dictionary("Empty", {}));
  // The 300-character word is long enough to need the 16-bit length form.
  ASSERT_TRUE(set.New_Dictionary("Long", {std::string(300, 'x'), "z"}));
}

TEST(DictionariesFile, EmptySetGivesTheDocumentedBytes) {
  DictionarySet set;
  // An empty set still writes the ignored dictionary: its default name with the one-byte length
  // 0x0D for 13 characters, then zero ignored words and zero user dictionaries.
  EXPECT_EQ(set.Serialize(), kHeader + "\x0D" + "Ignored words" + Bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(kHeader.substr(0, 11), Bytes({0x44, 0x49, 0x43, 0x54, 0x5F, 0x46, 0x49, 0x4C, 0x45, 0, 0}));
}

TEST(DictionariesFile, CountedStringsTakeTheShortestForm) {
  // Lengths up to 254 take one byte. 255 is the escape for the 16-bit little-endian form, so 255
  // itself is written as 0xFF 0xFF 0x00, and 300 = 0x012C as 0xFF 0x2C 0x01.
  EXPECT_EQ(Counted(""), Bytes({0}));
  EXPECT_EQ(Counted(std::string(254, 'a')), Bytes({0xFE}) + std::string(254, 'a'));
  EXPECT_EQ(Counted(std::string(255, 'a')).substr(0, 3), Bytes({0xFF, 0xFF, 0x00}));
  EXPECT_EQ(Counted(std::string(300, 'a')).substr(0, 3), Bytes({0xFF, 0x2C, 0x01}));
  EXPECT_EQ(Counted(std::string(65533, 'a')).substr(0, 3), Bytes({0xFF, 0xFD, 0xFF}));
  // The 16-bit value 0xFFFF is in turn the escape for the 32-bit form. So 65533 is the largest
  // 16-bit length, and 65534 takes 0xFF 0xFF 0xFF plus the four bytes 0xFE 0xFF 0x00 0x00.
  EXPECT_EQ(Counted(std::string(65534, 'a')).substr(0, 7), Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}));
  // A 70000-byte name takes the 7-byte prefix: 70000 + 7 = 70007.
  EXPECT_EQ(Counted(std::string(70000, 'a')).size(), 70007u);
}

TEST(DictionariesFile, ReaderAcceptsEveryCountedStringForm) {
  // The same three-letter name in the 1-byte, 16-bit and 32-bit forms.
  for (const std::string& prefix : {Bytes({3}), Bytes({0xFF, 3, 0}), Bytes({0xFF, 0xFF, 0xFF, 3, 0, 0, 0})}) {
    DictionarySet set;
    // The layout read is: header, ignored name, 4-byte word count 1, one counted word, then 4-byte
    // user dictionary count 0. The reader accepts the longer length forms even where a shorter one
    // would fit.
    ASSERT_TRUE(set.Parse(kHeader + prefix + "Ign" + Bytes({1, 0, 0, 0}) + prefix + "abc" + Bytes({0, 0, 0, 0})));
    EXPECT_EQ(set.Get_Ignored().Get_Name(), "Ign");
    EXPECT_TRUE(set.Get_Ignored().Has_Word("abc"));
  }
}

TEST(DictionariesFile, SetSurvivesARoundTripInOrder) {
  DictionarySet set;
  Fill(set);
  const std::string bytes = set.Serialize();
  DictionarySet read;
  ASSERT_TRUE(read.Parse(bytes));
  EXPECT_THAT(Names(read), ElementsAre("Fruit", "Empty", "Long"));
  EXPECT_THAT(read.Get_Ignored().Get_Words(), ElementsAre("and", "the"));
  EXPECT_THAT(read.Get(0).Get_Words(), ElementsAre("apple", "pear"));
  EXPECT_THAT(read.Get(2).Get_Words(), ElementsAre(std::string(300, 'x'), "z"));
  // Serializing the parsed set again gives the same bytes as the first serialization.
  EXPECT_EQ(read.Serialize(), bytes);
  EXPECT_NE(bytes.find(Bytes({0xFF, 0x2C, 0x01}) + std::string(300, 'x')), std::string::npos);
}

TEST(DictionariesFile, WrongKeyOrVersionIsRejectedAndLeavesNoUserDictionaries) {
  DictionarySet source;
  Fill(source);
  const std::string good = source.Serialize();
  struct Case {
    size_t offset;
    std::string bytes;
  } cases[] = {{0, "dict_file"}, {9, Bytes({'X'})}, {11, Bytes({2})}, {15, Bytes({1})}};
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    DictionarySet set;
    // The set is filled first, so the Count check shows that a rejected header still removes the
    // user dictionaries already present.
    Fill(set);
    EXPECT_FALSE(set.Parse(bytes)) << c.offset;
    EXPECT_EQ(set.Count(), 0u) << c.offset;
  }
}

TEST(DictionariesFile, ReadingAddsToTheIgnoredWordsAndReplacesTheUserDictionaries) {
  DictionarySet other;
  other.Get_Ignored().Set_Name("Renamed");
  other.Ignore_Word("kept");
  ASSERT_TRUE(other.New_Dictionary("Only", {"one"}));

  DictionarySet set;
  Fill(set);
  // Parse takes the file's ignored name and merges its ignored words into those already there,
  // while Fill's user dictionaries give way to the file's.
  ASSERT_TRUE(set.Parse(other.Serialize()));
  EXPECT_EQ(set.Get_Ignored().Get_Name(), "Renamed");
  EXPECT_THAT(set.Get_Ignored().Get_Words(), ElementsAre("and", "kept", "the"));
  EXPECT_THAT(Names(set), ElementsAre("Only"));
}

// A file cut anywhere keeps the user dictionaries read whole before the cut.
TEST(DictionariesFile, TruncatedFileKeepsTheWholeDictionariesReadBeforeTheCut) {
  DictionarySet source;
  Fill(source);
  const std::string bytes = source.Serialize();
  // Where each user dictionary record ends.
  std::vector<size_t> ends;
  // Each partial set has the source's ignored name and words plus its first kept user
  // dictionaries. Because the 4-byte dictionary count has the same width whatever its value, the
  // partial set's size is the offset where dictionary number kept ends in the full file.
  for (size_t kept = 1; kept <= 3; ++kept) {
    DictionarySet partial;
    partial.Ignore_Word("the");
    partial.Ignore_Word("and");
    for (size_t i = 0; i < kept; ++i) partial.Add_Dictionary(source.Get(i));
    ends.push_back(partial.Serialize().size());
  }
  // Every proper prefix must fail to parse, yet the dictionaries ending at or before the cut stay.
  // ends[2] equals the full size, so at most two dictionaries are ever whole here.
  for (size_t length = 0; length < bytes.size(); ++length) {
    DictionarySet set;
    ASSERT_FALSE(set.Parse(std::string_view(bytes).substr(0, length))) << length;
    const size_t whole = std::count_if(ends.begin(), ends.end(), [&](size_t end) { return end <= length; });
    EXPECT_EQ(set.Count(), whole) << length;
  }
}

TEST(DictionariesFile, HugeCountsAndLengthsAreRejectedWithoutAllocating) {
  const std::string ignored = Bytes({1}) + "I";
  // Each case claims far more data than follows: 0xFFFFFFFF ignored words; one word of 32-bit
  // length 0x7FFFFFFF; 0xFFFFFFFF user dictionaries; or a name of length 0xFFFFFFFE. The test
  // checks only that Parse fails.
  const std::string cases[] = {
      kHeader + ignored + Bytes({0xFF, 0xFF, 0xFF, 0xFF}),                       // word count
      kHeader + ignored + Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),  // word length
      kHeader + ignored + Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),           // dictionary count
      kHeader + Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}),               // name length
  };
  for (const std::string& bytes : cases) {
    DictionarySet set;
    EXPECT_FALSE(set.Parse(bytes));
  }
}

TEST(DictionarySetOperations, NamesAreUniqueWithoutRegardToCaseAndWordsAreLowerCase) {
  DictionarySet set;
  ASSERT_TRUE(set.New_Dictionary("Fruit", {"Apple"}));
  // Duplicate names compare without regard to case, so "FRUIT" is refused and nothing is added.
  EXPECT_FALSE(set.New_Dictionary("FRUIT", {"x"}));
  EXPECT_EQ(set.Count(), 1u);
  EXPECT_TRUE(set.Get(0).Has_Word("apple"));
  EXPECT_FALSE(set.Get(0).Has_Word("Apple"));
  EXPECT_EQ(set.Find("fruit"), &set.Get(0));

  // Add_Word_To lower-cases too, so "APPLE" matches the stored "apple" and the count stays 1.
  DictionarySet::Add_Word_To(set.Get(0), "APPLE");
  EXPECT_EQ(set.Get(0).Word_Count(), 1u);
  EXPECT_TRUE(set.Is_Ignored(set.Get_Ignored()));
  EXPECT_FALSE(set.Is_Ignored(set.Get(0)));

  Dictionary stranger("Fruit");
  // Removal goes by object, not by name: a separate Dictionary with an equal name is not in the
  // set, and nothing changes.
  set.Remove_Dictionary(stranger);
  EXPECT_EQ(set.Count(), 1u);
  const size_t generation = set.Get_Generation();
  set.Remove_Dictionary(set.Get(0));
  EXPECT_EQ(set.Count(), 0u);
  // Removing a dictionary changes the generation value, so comparing two readings of it shows that
  // the set changed.
  EXPECT_NE(set.Get_Generation(), generation);
}

TEST(DictionariesStorage, LoadAndSaveHoldTheLockAndMissingFileChangesNothing) {
  ScratchFolder folder;
  RecordingLock lock;
  const std::string path = folder.File("dictionaries.bin");
  DictionarySet set;
  Fill(set);
  // Load returns false for a missing file and keeps the three dictionaries from Fill.
  EXPECT_FALSE(set.Load_Dictionaries(path, lock));
  EXPECT_EQ(set.Count(), 3u) << "a missing file leaves the set as it was";

  ASSERT_TRUE(set.Save_Dictionaries(path, lock));
  EXPECT_EQ(lock.held, 0);
  // The lock is released after the save, and it was requested with a 10000 ms wait, which appears
  // later as "10 s".
  EXPECT_EQ(lock.last_timeout, 10000u);
  EXPECT_THAT(folder.Listing(), ElementsAre("dictionaries.bin"));
  DictionarySet read;
  ASSERT_TRUE(read.Load_Dictionaries(path, lock));
  EXPECT_EQ(read.Serialize(), set.Serialize());

  lock.refuse = true;
  DictionarySet refused;
  ASSERT_TRUE(refused.New_Dictionary("Mine", {}));
  // With the lock refused, load keeps the set's own dictionary and save leaves the file's bytes
  // unchanged.
  EXPECT_FALSE(refused.Load_Dictionaries(path, lock));
  EXPECT_EQ(refused.Count(), 1u);
  EXPECT_FALSE(refused.Save_Dictionaries(path, lock));
  EXPECT_EQ(Read_File(path), set.Serialize());
  lock.refuse = false;
  // A save into a folder that does not exist fails even when the lock is granted.
  EXPECT_FALSE(set.Save_Dictionaries(folder.File("missing/dictionaries.bin"), lock));
}

// A change is applied to the file as it is, with the lock held from the read through the save;
// a file that cannot be read whole is left as it is.
TEST(DictionariesStorage, ModifyAppliesTheChangeToTheFileUnderOneHoldOfTheLock) {
  ScratchFolder folder;
  RecordingLock lock;
  const std::string path = folder.File("dictionaries.bin");
  DictionarySet mine;
  // The change checks that the lock is held exactly once while it runs. It returns whether it
  // changed anything, and that return decides whether a save follows.
  auto add_plum = [&](DictionarySet& set) {
    EXPECT_EQ(lock.held, 1);
    Dictionary* fruit = set.Find("fruit");
    if (fruit) DictionarySet::Add_Word_To(*fruit, "Plum");
    return fruit != nullptr;
  };
  // With no file, the change runs on an empty set, finds no Fruit, and the call still succeeds.
  EXPECT_TRUE(mine.Modify_Dictionaries_File(path, lock, add_plum)) << "a missing file is an empty set";
  EXPECT_FALSE(std::filesystem::exists(path)) << "a change that does nothing saves nothing";

  DictionarySet other;
  Fill(other);
  ASSERT_TRUE(other.Save_Dictionaries(path, lock));
  // The file now holds Fill's contents, so mine takes those contents plus "plum", and the saved
  // file gains the word too.
  ASSERT_TRUE(mine.Modify_Dictionaries_File(path, lock, add_plum));
  EXPECT_EQ(lock.held, 0);
  EXPECT_EQ(Names(mine), (std::vector<std::string>{"Fruit", "Empty", "Long"}));
  EXPECT_THAT(mine.Get_Ignored().Get_Words(), ElementsAre("and", "the"));
  DictionarySet read;
  ASSERT_TRUE(read.Load_Dictionaries(path, lock));
  EXPECT_THAT(read.Find("Fruit")->Get_Words(), ElementsAre("apple", "pear", "plum"));

  // Damage and trailing bytes are reported and the file kept; the whole part is still read.
  Write_File(path, other.Serialize() + "x");
  // One extra byte after a whole file gives kDamaged: mine still takes the whole part, but the
  // file's bytes are left untouched.
  const FileResult trailing = mine.Modify_Dictionaries_File(path, lock, add_plum);
  EXPECT_EQ(trailing.status, FileStatus::kDamaged);
  EXPECT_EQ(Names(mine), (std::vector<std::string>{"Fruit", "Empty", "Long"}));
  EXPECT_EQ(Read_File(path), other.Serialize() + "x");
  lock.refuse = true;
  EXPECT_EQ(mine.Modify_Dictionaries_File(path, lock, add_plum).Describe(),
            "is locked by another process (waited 10 s)");
}

TEST(DictionariesStorage, TakingContentsKeepsTheObjectsOfDictionariesStillThere) {
  DictionarySet set;
  Fill(set);
  Dictionary* fruit = set.Find("Fruit");
  DictionarySet newer;
  ASSERT_TRUE(newer.New_Dictionary("New", {"n"}));
  ASSERT_TRUE(newer.New_Dictionary("FRUIT", {"kiwi"}));
  const size_t generation = set.Get_Generation();
  set.Take_Contents_Of(newer);
  // The set now matches newer byte for byte, and the Fruit object found before is the same object
  // that now answers "fruit".
  EXPECT_EQ(set.Serialize(), newer.Serialize());
  EXPECT_EQ(set.Find("fruit"), fruit);
  EXPECT_NE(set.Get_Generation(), generation) << "Empty and Long went";
}

// A mutex name of this test run, so that parallel test runs do not wait for each other.
std::string Test_Mutex_Name() { return std::string(kDictFileMutexName) + "-test-" + std::to_string(::getpid()); }

// Several processes adding words and saving at once, each read and write under the named
// mutex: every file any of them reads is whole.
TEST(DictionariesStorage, ConcurrentSavesInSeveralProcessesNeverLeaveAFileThatFailsToLoad) {
  ScratchFolder folder;
  const std::string path = folder.File("dictionaries.bin");
  const std::string name = Test_Mutex_Name();
  {
    // The seed file holds exactly one user dictionary, which each child checks for on every load.
    DictionarySet seed;
    NamedMutexLock lock(name.c_str());
    ASSERT_TRUE(seed.New_Dictionary("Shared", {}));
    ASSERT_TRUE(seed.Save_Dictionaries(path, lock));
  }
  constexpr int kProcesses = 4;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    // Each child opens its own handle to the named mutex and runs 40 rounds of load, add 50 words,
    // save, counting any failed load, wrong count or failed save.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      NamedMutexLock lock(name.c_str());
      // The child leaves with _exit, so no atexit handlers or test framework teardown run in the
      // forked copy; its exit status is 1 if any round failed.
      int failures = 0;
      for (int round = 0; round < 40; ++round) {
        DictionarySet set;
        if (!set.Load_Dictionaries(path, lock) || set.Count() != 1) ++failures;
        for (int w = 0; w < 50; ++w)
          DictionarySet::Add_Word_To(set.Get(0), "p" + std::to_string(p) + "w" + std::to_string(round * 50 + w));
        if (!set.Save_Dictionaries(path, lock)) ++failures;
      }
      ::_exit(failures > 0 ? 1 : 0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    // waitpid reaps each child in turn; a nonzero exit or a death by signal fails the test.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  DictionarySet final_set;
  NamedMutexLock lock(name.c_str());
  // After all 160 rounds the file must still load, with no temporary file beside it.
  EXPECT_TRUE(final_set.Load_Dictionaries(path, lock));
  EXPECT_THAT(folder.Listing(), ElementsAre("dictionaries.bin"));
}

// A process killed while it holds the mutex does not block the others: the next wait gets the
// abandoned mutex at once.
TEST(DictionariesStorage, AProcessKilledHoldingTheMutexDoesNotBlockTheOthers) {
  ScratchFolder folder;
  const std::string path = folder.File("dictionaries.bin");
  const std::string name = Test_Mutex_Name() + "-killed";
  // The parent's lock handle is made before the fork but is only used after the child has been
  // killed.
  NamedMutexLock lock(name.c_str());
  {
    DictionarySet seed;
    ASSERT_TRUE(seed.New_Dictionary("Kept", {"word"}));
    ASSERT_TRUE(seed.Save_Dictionaries(path, lock));
  }
  int held[2];
  // The pipe tells the parent when the child holds the mutex: the child writes one byte after
  // acquiring it, and the parent's read blocks until then.
  ASSERT_EQ(::pipe(held), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedMutexLock child_lock(name.c_str());
    // The child waits up to kFileLockWaitMs for the mutex, then holds it and sleeps in pause until
    // SIGKILL arrives.
    if (!child_lock.Acquire(kFileLockWaitMs)) ::_exit(1);
    const char byte = 1;
    if (::write(held[1], &byte, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  // Reaping the killed child makes sure it is gone before the parent waits on the mutex.
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  const auto start = std::chrono::steady_clock::now();
  DictionarySet set;
  EXPECT_TRUE(set.Load_Dictionaries(path, lock));
  // Five seconds is under the 10 s wait seen in the storage tests, so a pass means the abandoned
  // mutex was taken at once rather than after a timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(set.Count(), 1u);
  EXPECT_TRUE(set.Save_Dictionaries(path, lock)) << "the mutex was released after the read";
  ::close(held[0]);
  ::close(held[1]);
}

}  // namespace
}  // namespace wordlight
