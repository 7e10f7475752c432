/*
 * Compiles a resource script into binary resources, and records every file it read along the way.
 * One Parser walks the script's tokens. Peek runs preprocessor lines as it meets them, so
 * #include'd headers and #defines fill the name table before later statements use those names.
 * Each top-level statement is sent by its type keyword to a builder (dialog, menu, accelerators,
 * bitmap, icon or cursor). The builder parses its block into a structure, hands it to a writer,
 * and Add stores the bytes after rejecting duplicates. String-table entries from all tables are
 * gathered and only emitted, in blocks of 16 ids, after the whole script is read; the final list
 * is sorted by type, id and name.
 */
#include "compiler.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "images.h"
#include "lexer.h"

namespace rc {

namespace {

namespace fs = std::filesystem;

// Resource type numbers stored in Compiled::type. The group icon and group cursor types hold a
// directory written with the id of a separately stored image resource.
constexpr uint16_t kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
                   kRtAccelerator = 9, kRtGroupCursor = 12, kRtGroupIcon = 14;
// Style bits combined with the defaults that are set below: dialogs start from popup, border and
// sysmenu, and controls start from child and visible.
constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_BORDER = 0x00800000,
                   WS_CAPTION = 0x00C00000, WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                   DS_SETFONT = 0x40;

// Keyword matching and string resource names compare in uppercase, so the script is
// case-insensitive for them. The cast to unsigned char keeps bytes above 127 from reaching toupper
// as negative values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads the whole file in binary mode, so bytes pass through unchanged; a file that cannot be
// opened becomes a Script_Error naming the path.
std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Script_Error(path + ": cannot read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The dialog controls written in their short form: class, default style and what they are given.
enum class Shape { kText, kNoText, kIcon };
struct Shorthand {
  const char* keyword;
  const char* window_class;
  uint32_t style;
  Shape shape;
};
// Control looks up entries here by a linear search on the keyword. The style is ORed onto
// WS_CHILD|WS_VISIBLE, so DEFPUSHBUTTON gives 0x50000000|0x1|0x10000 = 0x50010001.
constexpr Shorthand kShorthands[] = {
    {"LTEXT", "Static", 0x0 | WS_GROUP, Shape::kText},
    {"RTEXT", "Static", 0x2 | WS_GROUP, Shape::kText},
    {"CTEXT", "Static", 0x1 | WS_GROUP, Shape::kText},
    {"PUSHBUTTON", "Button", 0x0 | WS_TABSTOP, Shape::kText},
    {"DEFPUSHBUTTON", "Button", 0x1 | WS_TABSTOP, Shape::kText},
    {"PUSHBOX", "Button", 0xA | WS_TABSTOP, Shape::kText},
    {"CHECKBOX", "Button", 0x2 | WS_TABSTOP, Shape::kText},
    {"AUTOCHECKBOX", "Button", 0x3 | WS_TABSTOP, Shape::kText},
    {"RADIOBUTTON", "Button", 0x4 | WS_TABSTOP, Shape::kText},
    {"STATE3", "Button", 0x5 | WS_TABSTOP, Shape::kText},
    {"AUTO3STATE", "Button", 0x6 | WS_TABSTOP, Shape::kText},
    {"GROUPBOX", "Button", 0x7, Shape::kText},
    {"AUTORADIOBUTTON", "Button", 0x9 | WS_TABSTOP, Shape::kText},
    {"EDITTEXT", "Edit", 0x0 | WS_BORDER | WS_TABSTOP, Shape::kNoText},
    {"LISTBOX", "ListBox", 0x1 | WS_BORDER, Shape::kNoText},
    {"COMBOBOX", "ComboBox", 0x1 | WS_TABSTOP, Shape::kNoText},
    {"SCROLLBAR", "ScrollBar", 0x0, Shape::kNoText},
    {"ICON", "Static", 0x3, Shape::kIcon},
};

struct Menu_Option {
  const char* keyword;
  uint16_t flag;
};
// Menu_Options ORs these into Menu_Item::flags; they may appear with or without commas between
// them.
constexpr Menu_Option kMenuOptions[] = {{"GRAYED", 0x1},     {"INACTIVE", 0x2},  {"CHECKED", 0x8},
                                        {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}, {"OWNERDRAW", 0x100},
                                        {"HELP", 0x4000}};

struct Accelerator_Option {
  const char* keyword;
  uint8_t flag;
};
// ASCII contributes no bit, so it is accepted but changes nothing. The VIRTKEY bit also decides
// whether a quoted key character is uppercased.
constexpr Accelerator_Option kAcceleratorOptions[] = {{"VIRTKEY", 0x01}, {"NOINVERT", 0x02}, {"SHIFT", 0x04},
                                                      {"CONTROL", 0x08}, {"ALT", 0x10},      {"ASCII", 0x00}};

// Load and memory attributes that may follow a resource type; they are consumed and discarded.
const char* const kLoadOptions[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "DISCARDABLE", "PURE", "IMPURE", "SHARED", "NONSHARED"};

// A number-named resource has an id and an empty name; a string-named one has id 0 and an
// uppercased name. Add and the final sort compare both fields.
struct Resource_Name {
  uint16_t id = 0;
  std::string name;
};

// Holds the state of one compile: the token vector being read and the position in it, the current
// file and its directory, the macro table, the gathered strings and the next image id.
class Parser {
 public:
  // Include dirs and the result are held by reference, so both must outlive the parser. Names from
  // Builtin_Names resolve before any header is read.
  Parser(const std::vector<std::string>& include_dirs, Compile_Result& result)
      : include_dirs_(include_dirs), result_(result), defines_(Builtin_Names()) {}

  // The script's own normalized path goes into inputs first, so an #include of the script itself
  // counts as already read and is skipped.
  void Script(const std::string& path) {
    result_.inputs.insert(fs::absolute(path).lexically_normal().string());
    file_ = path;
    dir_ = fs::path(path).parent_path();
    tokens_ = Tokenize(Read_File(path), path);
    pos_ = 0;
    while (Peek().kind != Token_Kind::kEnd) Statement();
    // Runs after every statement because entries for one block of 16 ids may be spread over
    // several STRINGTABLEs.
    Finish_Strings();
    // Makes the output order independent of script order. Within one type, string-named resources
    // carry id 0, so they sort before number-named ones with nonzero ids.
    std::sort(result_.resources.begin(), result_.resources.end(), [](const Compiled& a, const Compiled& b) {
      return std::tie(a.type, a.id, a.name) < std::tie(b.type, b.id, b.name);
    });
  }

 private:
  // --- tokens -------------------------------------------------------------------------------
  // The next token; preprocessor lines met on the way take effect first.
  const Token& Peek() {
    while (tokens_[pos_].kind == Token_Kind::kDirective) Directive(tokens_[pos_++]);
    return tokens_[pos_];
  }
  // Never steps past the end token, so loops that keep reading at the end of input see that token
  // again instead of running off the vector.
  Token Next() {
    Token t = Peek();
    if (t.kind != Token_Kind::kEnd) ++pos_;
    return t;
  }
  // Messages read "file:line: what". Without a line, the line of the next token is used, after any
  // pending preprocessor lines have run.
  [[noreturn]] void Fail(const std::string& what, int line = -1) {
    throw Script_Error(file_ + ":" + std::to_string(line < 0 ? Peek().line : line) + ": " + what);
  }
  // Only the token is uppercased, so the word passed in must already be uppercase.
  bool Is_Word(const Token& t, const char* word) {
    return t.kind == Token_Kind::kName && Upper(t.text) == word;
  }
  bool Accept_Word(const char* word) {
    if (!Is_Word(Peek(), word)) return false;
    Next();
    return true;
  }
  bool Accept(const char* punct) {
    if (Peek().kind != Token_Kind::kPunct || Peek().text != punct) return false;
    Next();
    return true;
  }
  void Expect(const char* punct) {
    if (!Accept(punct)) Fail(std::string("expected '") + punct + "'");
  }
  // A block may open with BEGIN or { and close with END or }, in any mix.
  void Begin() {
    if (!Accept_Word("BEGIN") && !Accept("{")) Fail("expected BEGIN");
  }
  // Reaching the end of input inside a block is an error, which also stops the block loops that
  // call this.
  bool At_End() {
    if (Accept_Word("END") || Accept("}")) return true;
    if (Peek().kind == Token_Kind::kEnd) Fail("END missing");
    return false;
  }
  std::string String() {
    if (Peek().kind != Token_Kind::kString) Fail("expected a string");
    return Next().text;
  }
  // Consumes any run of load keywords, in any order and any number.
  void Skip_Load_Options() {
    while (Peek().kind == Token_Kind::kName &&
           std::find_if(std::begin(kLoadOptions), std::end(kLoadOptions), [&](const char* o) { return Is_Word(Peek(), o); }) !=
               std::end(kLoadOptions))
      Next();
  }

  // --- preprocessor -------------------------------------------------------------------------
  void Directive(const Token& t) {
    // The leading '#' is dropped, the first word picks the directive and the rest is its argument:
    // "#define A 1" gives "define" and " A 1".
    std::istringstream line(t.text.substr(1));
    std::string word;
    line >> word;
    std::string rest;
    std::getline(line, rest);
    if (word == "include") {
      Include(rest, t.line);
    } else if (word == "define") {
      Define(rest, t.line);
    } else if (word != "if" && word != "ifdef" && word != "ifndef" && word != "else" && word != "elif" &&
               word != "endif" && word != "pragma" && word != "undef") {
      Fail("unknown directive #" + word, t.line);
    }
    // Conditionals are header guards here: every branch is read.
  }

  // Accepts "name" or <name>; the closing mark may be either a quote or '>'. For rest ` "res.h"`
  // open is 1, close is 7 and name is "res.h". The search tries the current file's directory
  // first, then each include directory in order, and the first file that exists wins.
  void Include(const std::string& rest, int line) {
    size_t open = rest.find_first_of("\"<");
    size_t close = open == std::string::npos ? open : rest.find_first_of("\">", open + 1);
    if (close == std::string::npos) Fail("bad #include", line);
    std::string name = rest.substr(open + 1, close - open - 1);
    std::vector<fs::path> places{dir_ / name};
    for (const auto& d : include_dirs_) places.push_back(fs::path(d) / name);
    for (const auto& place : places) {
      if (!fs::exists(place)) continue;
      std::string path = fs::absolute(place).lexically_normal().string();
      // inputs doubles as the read-once set. Returning before the file is read means a header
      // included twice adds its defines once, and include cycles end quietly.
      if (!result_.inputs.insert(path).second) return;  // read once
      // A header adds its #defines; anything else in it is C and ignored.
      for (const Token& h : Tokenize(Read_File(path), path))
        if (h.kind == Token_Kind::kDirective) Header_Directive(h, path);
      return;
    }
    Fail("cannot find include file " + name, line);
  }

  // Switches file_ and dir_ to the header for the one directive, so errors name the header and
  // relative includes resolve from it, then restores the script's values.
  void Header_Directive(const Token& t, const std::string& path) {
    std::string saved_file = file_;
    fs::path saved_dir = dir_;
    file_ = path;
    dir_ = fs::path(path).parent_path();
    Directive(t);
    file_ = saved_file;
    dir_ = saved_dir;
  }

  // Records only object-like macros whose whole value evaluates as an expression; a later #define
  // of the same name overwrites the value. The value's tokens are swapped in for the script's so
  // Expression can parse them, and swapping back restores the script and its position. "#define B
  // (100+1)" stores 101.
  void Define(const std::string& rest, int line) {
    std::istringstream in(rest);
    std::string name;
    in >> name;
    if (name.empty() || name.find('(') != std::string::npos) return;  // function-like macros are not numbers
    std::string value;
    std::getline(in, value);
    std::vector<Token> tokens;
    try {
      tokens = Tokenize(value, file_);
    } catch (const Script_Error&) {
      return;  // not an expression (a string or C code): not for resources
    }
    if (tokens.size() == 1) return;  // a bare #define (header guard)
    std::swap(tokens, tokens_);
    size_t saved_pos = pos_;
    pos_ = 0;
    try {
      int64_t number = Expression();
      // Stored only if the expression used every token, so a value like "1 2" is ignored.
      if (Peek().kind == Token_Kind::kEnd) defines_[name] = number;
    } catch (const Script_Error&) {
      // not a number: ignored
    }
    std::swap(tokens, tokens_);
    pos_ = saved_pos;
    (void)line;
  }

  // --- expressions --------------------------------------------------------------------------
  int64_t Primary() {
    const Token t = Next();
    if (t.kind == Token_Kind::kNumber) return t.number;
    if (t.kind == Token_Kind::kName) {
      auto it = defines_.find(t.text);
      if (it == defines_.end()) Fail("unknown name " + t.text, t.line);
      return it->second;
    }
    if (t.kind == Token_Kind::kPunct && t.text == "(") {
      int64_t v = Expression();
      Expect(")");
      return v;
    }
    if (t.kind == Token_Kind::kPunct && t.text == "~") return ~Primary();
    if (t.kind == Token_Kind::kPunct && t.text == "-") return -Primary();
    Fail("expected a number", t.line);
  }
  // +, - and * share one precedence level and are applied left to right, so 2+3*4 gives 20, not
  // 14.
  int64_t Sum() {
    int64_t v = Primary();
    for (;;) {
      if (Accept("+")) v += Primary();
      else if (Accept("-")) v -= Primary();
      else if (Accept("*")) v *= Primary();
      else return v;
    }
  }
  // | binds loosest: 1+2|4 is 3|4, which is 7.
  int64_t Expression() {
    int64_t v = Sum();
    while (Accept("|")) v |= Sum();
    return v;
  }
  // Keeps the low 16 bits, so 65537 becomes 1. Coordinate reads the same bits as signed, so 0xFFFF
  // becomes -1.
  uint16_t Word_Value() { return static_cast<uint16_t>(Expression()); }
  int16_t Coordinate() { return static_cast<int16_t>(Expression()); }
  // A style: what is written is added to the defaults, "NOT x" removes x from them.
  uint32_t Style(uint32_t value) {
    do {
      if (Accept_Word("NOT")) value &= ~static_cast<uint32_t>(Primary());
      else value |= static_cast<uint32_t>(Sum());
    } while (Accept("|"));
    return value;
  }

  // Numbers and defined names become 16-bit ordinals. Strings and undefined names become uppercase
  // string names, so "about" and about name the same resource.
  Resource_Name Name_Of(const Token& t) {
    if (t.kind == Token_Kind::kNumber) return Resource_Name{static_cast<uint16_t>(t.number), ""};
    if (t.kind == Token_Kind::kString) return Resource_Name{0, Upper(t.text)};
    if (t.kind == Token_Kind::kName) {
      auto it = defines_.find(t.text);
      if (it != defines_.end()) return Resource_Name{static_cast<uint16_t>(it->second), ""};
      return Resource_Name{0, Upper(t.text)};
    }
    Fail("expected a resource name", t.line);
  }
  // A quoted string gives a text value; anything else is evaluated as a 16-bit ordinal.
  Name_Or_Ordinal Text_Or_Ordinal() {
    if (Peek().kind == Token_Kind::kString) return Name_Or_Ordinal{false, 0, Next().text};
    return Name_Or_Ordinal{true, Word_Value(), ""};
  }

  // The duplicate check is a linear scan over every earlier resource and compares the same three
  // fields as the sort.
  void Add(uint16_t type, const Resource_Name& name, Bytes data, int line) {
    for (const Compiled& c : result_.resources)
      if (c.type == type && c.id == name.id && c.name == name.name) Fail("resource defined twice", line);
    result_.resources.push_back(Compiled{type, name.id, name.name, std::move(data)});
  }

  // --- statements ---------------------------------------------------------------------------
  void Statement() {
    const Token first = Next();
    if (Is_Word(first, "STRINGTABLE")) return String_Table();
    if (Is_Word(first, "LANGUAGE")) {
      Expression();
      Expect(",");
      Expression();
      return;
    }
    const Resource_Name name = Name_Of(first);
    const Token kind = Next();
    // Passing first.line makes a duplicate error point at the resource's name.
    if (Is_Word(kind, "DIALOG") || Is_Word(kind, "DIALOGEX")) return Add(kRtDialog, name, Dialog_Template(Is_Word(kind, "DIALOGEX")), first.line);
    if (Is_Word(kind, "MENU")) {
      Skip_Load_Options();
      return Add(kRtMenu, name, Write_Menu(Menu_Block()), first.line);
    }
    if (Is_Word(kind, "ACCELERATORS")) return Add(kRtAccelerator, name, Accelerators(), first.line);
    if (Is_Word(kind, "BITMAP")) return Add(kRtBitmap, name, Bitmap_Dib(Picture()), first.line);
    if (Is_Word(kind, "ICON") || Is_Word(kind, "CURSOR")) return Icon_Or_Cursor(name, Is_Word(kind, "CURSOR"), first.line);
    Fail("unknown resource type " + kind.text, kind.line);
  }

  // The file path is taken relative to the directory of the file being read, and include dirs are
  // not searched. It is added to inputs before it is decoded.
  Rgba_Image Picture() {
    Skip_Load_Options();
    const fs::path path = dir_ / String();
    result_.inputs.insert(fs::absolute(path).lexically_normal().string());
    return Read_Png(path.string());
  }

  // Each icon or cursor becomes two resources: the image under a new numeric id, and a group
  // directory under the script's name that carries that id and the image size. Icons and cursors
  // share the counter, so a first ICON gets id 1 and a later CURSOR gets 2. A cursor's hotspot is
  // optional after the file name and defaults to 0,0.
  void Icon_Or_Cursor(const Resource_Name& name, bool cursor, int line) {
    Rgba_Image image = Picture();
    if (image.width > 256 || image.height > 256) Fail("icons and cursors are at most 256 pixels a side", line);
    Bytes data;
    if (cursor) {
      uint16_t x = 0, y = 0;
      if (Accept(",")) {
        x = Word_Value();
        Expect(",");
        y = Word_Value();
      }
      data = Cursor_Image(image, x, y);
    } else {
      data = Icon_Image(image);
    }
    const uint16_t image_id = next_image_id_++;
    Bytes directory = Group_Directory(image, cursor, static_cast<uint32_t>(data.size()), image_id);
    Add(cursor ? kRtCursor : kRtIcon, Resource_Name{image_id, ""}, std::move(data), line);
    Add(cursor ? kRtGroupCursor : kRtGroupIcon, name, std::move(directory), line);
  }

  // Reads x, y, cx, cy, plus a help id for DIALOGEX only, then header statements in any order
  // until a word it does not know, then the control block. STYLE calls Style(0), so it replaces
  // the popup/border/sysmenu default entirely.
  Bytes Dialog_Template(bool extended) {
    Dialog d;
    Skip_Load_Options();
    d.x = Coordinate();
    Expect(",");
    d.y = Coordinate();
    Expect(",");
    d.cx = Coordinate();
    Expect(",");
    d.cy = Coordinate();
    if (extended && Accept(",")) d.help_id = static_cast<uint32_t>(Expression());
    d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    bool has_style = false, has_caption = false;
    for (;;) {
      if (Accept_Word("STYLE")) {
        d.style = Style(0);
        has_style = true;
      } else if (Accept_Word("EXSTYLE")) {
        d.ex_style = Style(0);
      } else if (Accept_Word("CAPTION")) {
        d.title = String();
        has_caption = true;
      } else if (Accept_Word("FONT")) {
        d.has_font = true;
        d.point_size = Word_Value();
        Expect(",");
        d.face = String();
        if (Accept(",")) d.weight = Word_Value();
        if (Accept(",")) d.italic = static_cast<uint8_t>(Expression());
        if (Accept(",")) d.charset = static_cast<uint8_t>(Expression());
      } else if (Accept_Word("MENU")) {
        Resource_Name menu = Name_Of(Next());
        d.menu = menu.name.empty() ? Name_Or_Ordinal{true, menu.id, ""} : Name_Or_Ordinal{false, 0, menu.name};
      } else if (Accept_Word("CLASS")) {
        d.window_class = Text_Or_Ordinal();
      } else if (Accept_Word("LANGUAGE") || Accept_Word("VERSION") || Accept_Word("CHARACTERISTICS")) {
        Expression();
        if (Accept(",")) Expression();
      } else {
        break;
      }
    }
    // CAPTION adds WS_CAPTION only when no STYLE was given, so a written style is kept as written.
    // FONT always adds DS_SETFONT.
    if (has_caption && !has_style) d.style |= WS_CAPTION;
    if (d.has_font) d.style |= DS_SETFONT;
    Begin();
    while (!At_End()) d.items.push_back(Control(extended));
    if (d.items.size() > 0xFFFF) Fail("too many controls");
    return Write_Dialog(d);
  }

  // Every control starts as child and visible. The CONTROL form is text, id, class, style, x, y,
  // cx, cy and then optional exstyle and help id. Short forms are [text,] id, x, y, cx, cy and
  // then optional style, exstyle and help id.
  Dialog_Item Control(bool extended) {
    const Token keyword = Next();
    Dialog_Item item;
    item.style = WS_CHILD | WS_VISIBLE;
    // The size is optional only for ICON; when omitted, cx and cy keep their Dialog_Item defaults.
    auto position = [&](bool size_optional) {
      item.x = Coordinate();
      Expect(",");
      item.y = Coordinate();
      if (size_optional && !Accept(",")) return;
      if (!size_optional) Expect(",");
      item.cx = Coordinate();
      Expect(",");
      item.cy = Coordinate();
    };
    // The trailing values are positional, so in short forms an exstyle needs a style before it. A
    // help id is read only in DIALOGEX.
    auto tail = [&](bool with_style) {
      if (with_style && Accept(",")) item.style = Style(item.style);
      if (Accept(",")) item.ex_style = Style(0);
      if (extended && Accept(",")) item.help_id = static_cast<uint32_t>(Expression());
    };
    if (Is_Word(keyword, "CONTROL")) {
      item.title = Text_Or_Ordinal();
      Expect(",");
      item.id = static_cast<uint32_t>(Expression());
      Expect(",");
      std::string window_class = String();
      // A class name Predefined_Class knows becomes its ordinal; a result of 0 keeps the class as
      // a string.
      uint16_t ordinal = Predefined_Class(window_class);
      item.window_class = ordinal ? Name_Or_Ordinal{true, ordinal, ""} : Name_Or_Ordinal{false, 0, window_class};
      Expect(",");
      item.style = Style(item.style);
      Expect(",");
      position(false);
      tail(false);
      return item;
    }
    auto shorthand = std::find_if(std::begin(kShorthands), std::end(kShorthands),
                                  [&](const Shorthand& s) { return Is_Word(keyword, s.keyword); });
    if (shorthand == std::end(kShorthands)) Fail("unknown control " + keyword.text, keyword.line);
    item.window_class = Name_Or_Ordinal{true, Predefined_Class(shorthand->window_class), ""};
    item.style |= shorthand->style;
    if (shorthand->shape != Shape::kNoText) {
      // An ICON's text may be an ordinal as well as a string; other text controls need a string.
      item.title = shorthand->shape == Shape::kIcon ? Text_Or_Ordinal() : Name_Or_Ordinal{false, 0, String()};
      Expect(",");
    }
    item.id = static_cast<uint32_t>(Expression());
    Expect(",");
    position(shorthand->shape == Shape::kIcon);
    tail(true);
    return item;
  }

  // Recursive: a POPUP reads its text and options, then its own nested block. MENUITEM SEPARATOR
  // leaves the item with default text, id and flags.
  std::vector<Menu_Item> Menu_Block() {
    std::vector<Menu_Item> items;
    Begin();
    while (!At_End()) {
      const Token keyword = Next();
      Menu_Item item;
      if (Is_Word(keyword, "POPUP")) {
        item.popup = true;
        item.text = String();
        item.flags = Menu_Options();
        item.children = Menu_Block();
      } else if (Is_Word(keyword, "MENUITEM")) {
        if (!Accept_Word("SEPARATOR")) {
          item.text = String();
          Expect(",");
          item.id = Word_Value();
          item.flags = Menu_Options();
        }
      } else {
        Fail("expected POPUP or MENUITEM", keyword.line);
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  // Each round takes an optional comma and then looks for an option word. If none follows, it
  // rewinds to before the comma and leaves it for the caller. `GRAYED CHECKED` gives 0x9.
  uint16_t Menu_Options() {
    uint16_t flags = 0;
    for (;;) {
      size_t saved = pos_;
      Accept(",");
      auto option = std::find_if(std::begin(kMenuOptions), std::end(kMenuOptions),
                                 [&](const Menu_Option& o) { return Is_Word(Peek(), o.keyword); });
      if (option == std::end(kMenuOptions)) {
        pos_ = saved;
        return flags;
      }
      Next();
      flags |= option->flag;
    }
  }

  // The comma between id and text is optional. All tables share one map, so the same id in two
  // tables is an error. string_line_ keeps the line of the last entry for errors raised later when
  // the blocks are added.
  void String_Table() {
    Skip_Load_Options();
    Begin();
    while (!At_End()) {
      const int line = Peek().line;
      const int64_t id = Expression();
      Accept(",");
      std::string text = String();
      if (id < 0 || id > 0xFFFF) Fail("string id out of range", line);
      if (!strings_.emplace(static_cast<uint16_t>(id), text).second) Fail("string " + std::to_string(id) + " defined twice", line);
      string_line_ = line;
    }
  }

  // Strings go in blocks of 16 ids numbered id/16+1: ids 0–15 form block 1 and id 100 falls in
  // block 7. Each block is added once, and Write_String_Block is given the full map along with the
  // block number.
  void Finish_Strings() {
    std::set<uint16_t> blocks;
    for (const auto& [id, text] : strings_) blocks.insert(static_cast<uint16_t>(id / 16 + 1));
    for (uint16_t block : blocks) Add(kRtString, Resource_Name{block, ""}, Write_String_Block(strings_, block), string_line_);
  }

  // Each entry is key, command and then options; the key is a quoted character or a number.
  Bytes Accelerators() {
    Skip_Load_Options();
    std::vector<Accelerator> table;
    Begin();
    while (!At_End()) {
      const int line = Peek().line;
      Accelerator a;
      std::string character;
      if (Peek().kind == Token_Kind::kString) character = Next().text;
      else a.key = Word_Value();
      Expect(",");
      a.command = Word_Value();
      while (Accept(",")) {
        auto option = std::find_if(std::begin(kAcceleratorOptions), std::end(kAcceleratorOptions),
                                   [&](const Accelerator_Option& o) { return Is_Word(Peek(), o.keyword); });
        if (option == std::end(kAcceleratorOptions)) Fail("unknown accelerator option", line);
        Next();
        a.flags |= option->flag;
      }
      // Options are read first, so VIRTKEY is known here. "^c" gives toupper('c') - 0x40 = 3. A
      // plain character is uppercased only with VIRTKEY, so "a" becomes 0x41 and otherwise stays
      // 0x61.
      if (!character.empty()) {
        const bool control = character.size() == 2 && character[0] == '^';
        if (character.size() != 1 && !control) Fail("an accelerator key is one character or ^ and a letter", line);
        unsigned char c = static_cast<unsigned char>(character.back());
        if (control) a.key = static_cast<uint16_t>(std::toupper(c) - 0x40);
        else a.key = (a.flags & 0x01) ? static_cast<uint16_t>(std::toupper(c)) : c;
      }
      table.push_back(a);
    }
    return Write_Accelerators(table);
  }

  const std::vector<std::string>& include_dirs_;
  Compile_Result& result_;
  // Macro name to value, matched by exact text, unlike keywords.
  std::map<std::string, int64_t> defines_;
  // Every string-table entry by id, ordered, so blocks are built in id order.
  std::map<uint16_t, std::string> strings_;
  int string_line_ = 0;
  // Define swaps other tokens in here for a while, restoring this vector and pos_ afterwards.
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  // Header_Directive switches these to a header for the length of one directive.
  std::string file_;
  fs::path dir_;
  // Shared by icons and cursors, counting from 1 in script order.
  uint16_t next_image_id_ = 1;
};

}  // namespace

// A new Parser for each call. Any error leaves as a thrown Script_Error, so no partial result is
// returned.
Compile_Result Compile_Script(const std::string& path, const std::vector<std::string>& include_dirs) {
  Compile_Result result;
  Parser(include_dirs, result).Script(path);
  return result;
}

}  // namespace rc
