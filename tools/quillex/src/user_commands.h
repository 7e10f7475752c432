#pragma once
// The commands on the add-on's per-user files (dictionaries, preferences), and the word list
// as the bar lists it. They read and write the bar's own files under its cross-process locks.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "wordlight/word_table.h"

namespace quillex {

// "dict ..." and "prefs ...". Throw UsageError on bad input before anything is changed.
int Run_Dict(const std::vector<std::string>& args, std::ostream& out);
int Run_Prefs(const std::vector<std::string>& args, std::ostream& out);

// The 'word<TAB>count' lines of the bar's listing pass: without the ignored words, only the
// dictionary's words when one is named, and the relevancy summary after them when asked for.
std::string List_Words(const wordlight::WordTable& words, const wordlight::HeadingWords& headings,
                       const wordlight::SortSettings& sort, const std::optional<std::string>& dictionary,
                       bool relevancy);

extern const char* const kUserFilesHelp;

}  // namespace quillex
