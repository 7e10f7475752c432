/*
 * Tests Compile_Script end to end: each case writes a script, and any headers, into a temporary
 * directory, compiles it and reads fields of the result at fixed offsets as little-endian numbers.
 * The offsets follow the template layouts, so a change of field order or alignment shows up as
 * wrong values. The last test checks that bad scripts throw Script_Error with a message that names
 * the place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compiler.h"
#include "lexer.h"

namespace fs = std::filesystem;

namespace {

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id so test runs in separate processes use separate directories; TearDown
    // removes it with every file written.
    dir_ = fs::temp_directory_path() / ("rc_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the file is complete before
  // Compile reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  rc::Compile_Result Compile(const std::string& script) {
    Write("test.rc", script);
    return rc::Compile_Script((dir_ / "test.rc").string(), {});
  }

  // Matches type and number only; on a miss it records a failure and returns an empty resource,
  // whose reads then throw.
  const rc::Compiled& Find(const rc::Compile_Result& result, uint16_t type, uint16_t id) {
    for (const auto& r : result.resources)
      if (r.type == type && r.id == id) return r;
    ADD_FAILURE() << "no resource " << type << "/" << id;
    static rc::Compiled none{};
    return none;
  }

  fs::path dir_;
};

// at() throws on a short buffer, failing the test instead of reading past it.
uint16_t U16(const rc::Bytes& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
uint32_t U32(const rc::Bytes& b, size_t at) {
  return U16(b, at) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}

TEST_F(CompilerTest, DialogTemplateIsExtendedWithAlignedItemsAndClassOrdinals) {
  Write("ids.h", "#ifndef IDS_H\n#define IDS_H\n#define IDD_ONE 100\n#define IDC_NAME (IDD_ONE + 1) // the name\n#endif\n");
  auto result = Compile(
      "#include \"ids.h\"\n"
      "IDD_ONE DIALOGEX 10, 20, 200, 100\n"
      "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\n"
      "CAPTION \"Find\"\n"
      "FONT 8, \"MS Sans Serif\"\n"
      "BEGIN\n"
      "  EDITTEXT IDC_NAME, 5, 6, 50, 12, ES_AUTOHSCROLL | NOT WS_TABSTOP\n"
      "  CONTROL \"Tree\", 7, \"SysTreeView32\", WS_BORDER, 1, 2, 3, 4\n"
      "END\n");
  const rc::Bytes& t = Find(result, 5, 100).data;
  EXPECT_EQ(U16(t, 0), 1);
  EXPECT_EQ(U16(t, 2), 0xFFFF);
  // Offset 12 is the style, after dlgVer, signature, help id and extended style.
  EXPECT_EQ(U32(t, 12), 0x80u | 0x80000000u | 0x00C00000u | 0x40u);  // DS_SETFONT added for FONT
  // Item count at 16, then x, y, cx, cy from 18, so cx is at 22.
  EXPECT_EQ(U16(t, 16), 2);
  EXPECT_EQ(U16(t, 22), 200);
  // No menu, no class, the caption, then the font.
  EXPECT_EQ(U16(t, 26), 0);
  EXPECT_EQ(U16(t, 28), 0);
  EXPECT_EQ(U16(t, 30), 'F');
  // "Find" and its terminator take 10 bytes, so the font starts at 40, and point size, weight,
  // italic and charset take 6 bytes before the face.
  size_t at = 30 + 5 * 2;
  EXPECT_EQ(U16(t, at), 8);
  at += 6;
  EXPECT_EQ(U16(t, at), 'M');
  at += (std::string("MS Sans Serif").size() + 1) * 2;
  // The face ends at 46 + 28 = 74, and the item is aligned up to 76.
  at = (at + 3) & ~size_t{3};
  // The edit: the shorthand's defaults with the tab stop removed, and the class as ordinal 0x81.
  EXPECT_EQ(U32(t, at + 8), 0x40000000u | 0x10000000u | 0x00800000u | 0x80u);
  // Item fields: help id, extended style, style at +8, x at +12, the 32-bit id at +20 and the
  // class at +24.
  EXPECT_EQ(U16(t, at + 12), 5);
  EXPECT_EQ(U32(t, at + 20), 101u);
  EXPECT_EQ(U16(t, at + 24), 0xFFFF);
  EXPECT_EQ(U16(t, at + 26), 0x81);
  EXPECT_EQ(U16(t, at + 28), 0);  // empty title
  EXPECT_EQ(U16(t, at + 30), 0);  // no creation data
  // The first item is 32 bytes, so the second begins at 108, already a multiple of four.
  at = (at + 32 + 3) & ~size_t{3};
  EXPECT_EQ(U16(t, at + 24), 'S');  // a class by name
  EXPECT_EQ(t.size() % 2, 0u);
  EXPECT_EQ(result.inputs.count((dir_ / "ids.h").string()), 1u);
}

TEST_F(CompilerTest, MenuTemplateMarksPopupsAndLastItems) {
  auto result = Compile(
      "1 MENU\nBEGIN\n"
      "  POPUP \"&File\"\n  BEGIN\n    MENUITEM \"&Open\\tCtrl+O\", 10, CHECKED GRAYED\n    MENUITEM SEPARATOR\n  END\n"
      "  MENUITEM \"&Help\", 11\n"
      "END\n");
  const rc::Bytes& m = Find(result, 4, 1).data;
  EXPECT_EQ(U32(m, 0), 0u);
  EXPECT_EQ(U16(m, 4), 0x10);  // popup, not last
  // A popup has only flags and text, so its first child begins at 18.
  size_t at = 6 + 6 * 2;       // "&File" and its terminator
  EXPECT_EQ(U16(m, at), 0x9);  // checked, grayed
  EXPECT_EQ(U16(m, at + 2), 10);
  EXPECT_EQ(U16(m, at + 4 + 5 * 2), '\t');
  // Skips flags, id and the 13 UTF-16 units of "&Open\tCtrl+O" with its terminator.
  at += 4 + 13 * 2;
  EXPECT_EQ(U16(m, at), 0x80);  // the separator ends the popup
  EXPECT_EQ(U16(m, at + 2), 0);
  // The separator is flags, id and an empty text, 6 bytes, so the next item begins at at + 6.
  EXPECT_EQ(U16(m, at + 6), 0x80);  // "&Help" ends the bar
  EXPECT_EQ(U16(m, at + 8), 11);
}

TEST_F(CompilerTest, StringTablesGoInBlocksOfSixteen) {
  // The two STRINGTABLE statements share one block for ids 1 and 2, and the comma after an id is
  // optional.
  auto result = Compile("STRINGTABLE\nBEGIN\n  1, \"one\"\n  17 \"seven\"\"teen\"\nEND\nSTRINGTABLE { 2 \"two\" }\n");
  const rc::Bytes& first = Find(result, 6, 1).data;
  EXPECT_EQ(U16(first, 0), 0);  // id 0 is empty
  EXPECT_EQ(U16(first, 2), 3);
  EXPECT_EQ(U16(first, 4), 'o');
  // Id 0 takes 2 bytes and id 1 takes 8, so id 2's length is at 10.
  EXPECT_EQ(U16(first, 10), 3);
  EXPECT_EQ(first.size(), 2u * 16 + 2 * 6);
  const rc::Bytes& second = Find(result, 6, 2).data;
  EXPECT_EQ(U16(second, 2), 10);  // seven"teen
  EXPECT_EQ(U16(second, 4 + 2 * 5), '"');
}

TEST_F(CompilerTest, AcceleratorsAreEightByteEntriesWithTheLastMarked) {
  auto result = Compile(
      "#define ID_COPY 30\n"
      "5 ACCELERATORS\nBEGIN\n  \"^C\", ID_COPY\n  VK_F1, 31, VIRTKEY, SHIFT\n  \"x\", 32, VIRTKEY, ALT, CONTROL\nEND\n");
  const rc::Bytes& a = Find(result, 9, 5).data;
  ASSERT_EQ(a.size(), 24u);
  EXPECT_EQ(U16(a, 0), 0);
  EXPECT_EQ(U16(a, 2), 3);  // control-C
  EXPECT_EQ(U16(a, 4), 30);
  EXPECT_EQ(U16(a, 8), 0x05);
  EXPECT_EQ(U16(a, 10), 0x70);
  // The last entry adds 0x80 to its flags; with VIRTKEY the lower-case "x" is expected as 'X'.
  EXPECT_EQ(U16(a, 16), 0x80 | 0x19);
  EXPECT_EQ(U16(a, 18), 'X');
}

TEST_F(CompilerTest, NamedResourcesAreUpperCase) {
  auto result = Compile("MyMenu MENU { MENUITEM \"a\", 1 }\n\"Other\" MENU { MENUITEM \"b\", 2 }\n");
  // A bare name and a quoted one are both upper-cased, and the result is ordered by name.
  ASSERT_EQ(result.resources.size(), 2u);
  EXPECT_EQ(result.resources[0].name, "MYMENU");
  EXPECT_EQ(result.resources[1].name, "OTHER");
}

TEST_F(CompilerTest, MistakesAreReportedWithTheirLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"1 MENU\nBEGIN\n MENUITEM \"a\", IDM_NOWHERE\nEND\n", "test.rc:3: unknown name IDM_NOWHERE"},
      {"1 MENU\nBEGIN\n MENUITEM \"a\", 1\n", "END missing"},
      {"1 MENU { MENUITEM \"a\", 1 }\n1 MENU { MENUITEM \"b\", 2 }\n", "test.rc:2: resource defined twice"},
      {"1 BITMAP \"missing.png\"\n", "missing.png: not a readable PNG file"},
      {"1 WIDGET\n", "test.rc:1: unknown resource type WIDGET"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 2, 3, 4, 5\nEND\n", "test.rc:3: unknown control SLIDER"},
      {"#include \"nowhere.h\"\n", "cannot find include file nowhere.h"},
      {"STRINGTABLE { 1 \"open\n }", "string not closed"},
      {"1 ACCELERATORS { \"ab\", 1 }", "one character"},
  };
  // Each script must throw Script_Error whose text contains the listed part; being accepted is
  // itself a failure.
  for (const Case& c : cases) {
    try {
      Compile(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const rc::Script_Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
