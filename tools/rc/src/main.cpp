// quillex_rc: compiles a module's resource script into a C++ source file that embeds the
// resources in the module and registers them when it is loaded.
//
// Usage: quillex_rc SCRIPT OUTPUT.cpp SYMBOL [--depfile FILE] [-I DIR]...
// SYMBOL names an external function the build may reference to keep the table in a program
// linked from a static library.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler.h"
#include "lexer.h"

namespace {

std::string C_String(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Source(const rc::Compile_Result& result, const std::string& script, const std::string& symbol) {
  std::ostringstream out;
  out << "// Compiled by quillex_rc from " << std::filesystem::path(script).filename().string() << "; do not edit.\n"
      << "#include \"system/resource.h\"\n\n";
  if (!result.resources.empty()) {
    out << "namespace {\n\n";
    for (size_t i = 0; i < result.resources.size(); ++i) {
      out << "alignas(4) const BYTE kData" << i << "[] = {";
      const rc::Bytes& data = result.resources[i].data;
      for (size_t b = 0; b < data.size(); ++b) out << (b % 24 ? "" : "\n   ") << ' ' << static_cast<int>(data[b]) << ',';
      if (data.empty()) out << "0";
      out << "\n};\n";
    }
    out << "\nconst sys::Compiled_Resource kResources[] = {\n";
    for (size_t i = 0; i < result.resources.size(); ++i) {
      const rc::Compiled& r = result.resources[i];
      out << "    {" << r.type << ", " << r.id << ", " << (r.name.empty() ? "nullptr" : C_String(r.name)) << ", kData" << i
          << ", " << r.data.size() << "},\n";
    }
    out << "};\n\nconst sys::Resource_Table kTable(kResources, sizeof kResources / sizeof kResources[0]);\n\n"
        << "}  // namespace\n\n";
  }
  out << "extern \"C\" void " << symbol << "() {}\n";
  return out.str();
}

// Writes only when the text changed, so that an unchanged result does not rebuild the module.
bool Write_If_Changed(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == text) return true;
  }
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional, include_dirs;
  std::string depfile;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--depfile" && i + 1 < argc) depfile = argv[++i];
    else if (arg == "-I" && i + 1 < argc) include_dirs.push_back(argv[++i]);
    else positional.push_back(arg);
  }
  if (positional.size() != 3) {
    std::fprintf(stderr, "usage: quillex_rc SCRIPT OUTPUT.cpp SYMBOL [--depfile FILE] [-I DIR]...\n");
    return 2;
  }
  const std::string& script = positional[0];
  const std::string& output = positional[1];
  try {
    rc::Compile_Result result = rc::Compile_Script(script, include_dirs);
    if (!Write_If_Changed(output, Source(result, script, positional[2]))) {
      std::fprintf(stderr, "quillex_rc: cannot write %s\n", output.c_str());
      return 1;
    }
    if (!depfile.empty()) {
      std::string deps = output + ":";
      for (const std::string& input : result.inputs) {
        deps += " ";
        for (char c : input) deps += (c == ' ' ? std::string("\\ ") : std::string(1, c));
      }
      if (!Write_If_Changed(depfile, deps + "\n")) return 1;
    }
  } catch (const rc::Script_Error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
