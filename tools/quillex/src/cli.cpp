#include "quillex/cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "base/codepage.h"
#include "kb_commands.h"
#include "usage_error.h"
#include "wordlight/word_table.h"

namespace quillex {
namespace {

constexpr int kUsageError = 2;

constexpr const char* kHelp =
    "Usage: quillex COMMAND [OPTIONS] ...\n"
    "\n"
    "Commands:\n"
    "  index [--by word|count] [--reverse] FILE...\n"
    "      Reads each FILE as the body text of one document (UTF-8, or Windows-1252 when it\n"
    "      is not valid UTF-8) and prints every word of the index with its number of\n"
    "      occurrences, one 'word<TAB>count' line each. Several files are the frames 1..N\n"
    "      of one page; a single file is the top-level document.\n"
    "        --by word    sort alphabetically, words beginning with a digit last (default)\n"
    "        --by count   sort by count, highest first; equal counts alphabetically\n"
    "        --reverse    reverse the order\n";

constexpr const char* kHelpEnd =
    "  --help\n"
    "      Shows this text.\n";

void Print_Help(std::ostream& out) {
  out << kHelp << kKbHelp << kHelpEnd;
}

struct IndexOptions {
  wordlight::SortSettings sort;
  std::vector<std::string> files;
};

IndexOptions Parse_Index_Options(const std::vector<std::string>& args) {
  IndexOptions options;
  bool only_files = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--reverse") {
      options.sort.order = 1;
    } else if (arg == "--by" || arg.starts_with("--by=")) {
      std::string column;
      if (arg == "--by") {
        if (++i == args.size()) throw UsageError("option --by needs 'word' or 'count'");
        column = args[i];
      } else {
        column = arg.substr(5);
      }
      if (column == "word") {
        options.sort.column = 0;
      } else if (column == "count") {
        options.sort.column = 1;
      } else {
        throw UsageError("option --by takes 'word' or 'count', not '" + column + "'");
      }
    } else {
      throw UsageError("unknown option '" + arg + "' for index");
    }
  }
  if (options.files.empty()) throw UsageError("index needs at least one FILE");
  return options;
}

// The file's text as single-byte text: UTF-8 converted, anything else taken as it is.
std::string Read_Text_File(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw UsageError("cannot read '" + path + "': Is a directory");
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) {
    const int error = errno;
    throw UsageError("cannot read '" + path + "': " + (error ? std::strerror(error) : "read failed"));
  }
  return base::Is_Valid_Utf8(bytes) ? base::Utf8_To_Ansi(bytes) : bytes;
}

int Run_Index(const std::vector<std::string>& args, std::ostream& out) {
  const IndexOptions options = Parse_Index_Options(args);
  std::vector<std::string> texts;
  for (const std::string& path : options.files) texts.push_back(Read_Text_File(path));

  wordlight::WordTable table;
  const bool frames = texts.size() > 1;
  for (size_t i = 0; i < texts.size(); ++i)
    table.Scan_Body_Text(texts[i], {}, frames ? static_cast<int32_t>(i + 1) : 0, nullptr);

  std::vector<const wordlight::WordEntry*> rows;
  rows.reserve(table.Size());
  for (const auto& entry : table.Get_Entries()) rows.push_back(entry.get());
  std::sort(rows.begin(), rows.end(), [&](const wordlight::WordEntry* a, const wordlight::WordEntry* b) {
    return wordlight::Compare_Words(a, b, options.sort) < 0;
  });

  std::string listing;
  for (const wordlight::WordEntry* row : rows) {
    listing += row->Get_Key();
    listing += '\t';
    listing += std::to_string(row->Get_Total());
    listing += '\n';
  }
  out << listing;
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command given (try 'quillex --help')");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      Print_Help(out);
      return 0;
    }
    if (args[0] == "index") {
      if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        Print_Help(out);
        return 0;
      }
      return Run_Index(args, out);
    }
    if (args[0] == "kb") {
      if (args.size() == 2 && args[1] == "--help") {
        Print_Help(out);
        return 0;
      }
      return Run_Kb(args, out, err);
    }
    throw UsageError("unknown command '" + args[0] + "' (try 'quillex --help')");
  } catch (const UsageError& e) {
    err << "quillex: " << e.message << '\n';
    return kUsageError;
  }
}

}  // namespace quillex
