// A private file-system root holding a copy of the sample driver tree, for one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cf/cf.h"
#include "cf/plist.h"
#include "sys/system.h"

namespace zttest {

class DriverRoot {
 public:
  DriverRoot() {
    char tmpl[] = "/tmp/zt-root-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    namespace fs = std::filesystem;
    const fs::path src = fs::path(ZT_SOURCE_DIR) / "driver";
    for (const char* dir : {"Library", "etc"})
      fs::copy(src / dir, fs::path(root_) / dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    sys::setRoot(root_);
  }
  ~DriverRoot() {
    sys::setRoot("/");
    std::filesystem::remove_all(root_);
  }
  const std::string& path() const { return root_; }
  std::string file(const std::string& fixedPath) const { return root_ + fixedPath; }

  std::string read(const std::string& fixedPath) const {
    std::ifstream in(file(fixedPath), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Replaces the file (a symlink is replaced by a plain file).
  void write(const std::string& fixedPath, const std::string& text) const {
    std::filesystem::remove(file(fixedPath));
    std::ofstream(file(fixedPath), std::ios::binary) << text;
  }
  // Rewrites one line of a text file: the first line starting with prefix becomes line.
  void replaceLine(const std::string& fixedPath, const std::string& prefix, const std::string& line) const {
    std::string text = read(fixedPath), out;
    std::istringstream in(text);
    bool done = false;
    for (std::string l; std::getline(in, l);) {
      if (!done && l.rfind(prefix, 0) == 0) {
        l = line;
        done = true;
      }
      out += l + "\n";
    }
    ASSERT_TRUE(done) << prefix << " not in " << fixedPath;
    write(fixedPath, out);
  }
  // Edits a property-list file through a mutable copy of its root dictionary.
  template <class F>
  void editPlist(const std::string& fixedPath, F&& edit) const {
    auto root = cf::deepCopyAs<cf::MutableDictionary>(cf::plist::readFile(file(fixedPath)).get(),
                                                      cf::Mutability::MutableContainers);
    ASSERT_TRUE(root) << fixedPath;
    edit(*root);
    ASSERT_TRUE(cf::plist::writeFile(file(fixedPath), root.get()));
  }

 private:
  std::string root_;
};

inline constexpr const char* kQueue71 = "/etc/cups/ppd/Orbita_71K_3.ppd";
inline constexpr const char* kCustomize = "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist";
inline constexpr const char* kDriverSettings = "/Library/Printers/ORBITA/71K-3/Plist/PDEDriverSettings.plist";

}  // namespace zttest
