// ztpde dialog --window on a private X server: a person's clicks and keys (through xdotool)
// reach the dialog's controls, pop-up menus show on the screen and choose, sub-windows open and
// close, Print ends the run with the ticket printed, and the window shows what the PNG renderer
// draws.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef ORBITA_FILTER
#include "../../host/cups_fixture.h"
#endif
#include "../../host/driver_root.h"
#include "graphics/image.h"
#include "host/cups_server.h"
#include "host/host_dialog.h"
#include "host/panel_host.h"
#include "host/print_buttons.h"
#include "runtime/bundle.h"
#include "ui/application.h"
#include "ui/control_list.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/popup_button.h"
#include "ui/run_loop.h"
#include "ui/scripted_input.h"
#include "ui/window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file's whole text; empty when it cannot be read.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& log,
            int fdOut = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& e : extraEnv) env.push_back(e);
  std::vector<char*> a, en;
  for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (auto& s : env) en.push_back(const_cast<char*>(s.c_str()));
  en.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  if (fdOut >= 0) posix_spawn_file_actions_adddup2(&fa, fdOut, 5);
  pid_t pid = -1;
  if (posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), en.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Waits for the child at most the seconds; its exit status, or -1 (and the child killed).
int waitFor(pid_t pid, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int st = 0;
    if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (Clock::now() >= end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Ends a tool the test left running (a failed assertion): killed at once unless already reaped.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    if (pid > 0) waitFor(pid, 0);
  }
};

template <class F>
bool eventually(F done, double seconds = 15) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::vector<std::string> visibleWindows(const std::string& how) {
  std::vector<std::string> ids;
  std::stringstream ss(output("xdotool search --onlyvisible " + how));
  for (std::string id; ss >> id;) ids.push_back(id);
  return ids;
}

struct Capture;
bool capture(const std::string& window, Capture& out);

// The window once it is on screen with its content drawn (more than one colour in it), so that
// clicks reach a window GTK has mapped.
std::string windowTitled(const std::string& title);

void xdo(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

// XWD capture of a window (ZPixmap, 24 or 32 bits a pixel) as opaque 0xRRGGBB rows.
struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The X server's frame buffer, as the monitor shows it (the private server keeps it in a file).
std::string screenFile;

bool capture(const std::string& window, Capture& out) {
  std::string d;
  if (window == "root") {
    // Not `xwd -root`: with windows of more than one visual (GTK's are depth 32 on a depth-24
    // root) it reads each window apart and pieces the screen together itself, and a window that
    // lies wholly over another of the same visual comes out as the one below.
    std::ifstream in(screenFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    d = ss.str();
  } else {
    d = output("xwd -silent -id " + window);
  }
  if (d.size() < 100) return false;
  auto u32 = [&](size_t i) {
    auto b = reinterpret_cast<const unsigned char*>(d.data()) + i * 4;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  };
  uint32_t headerSize = u32(0), format = u32(2), width = u32(4), height = u32(5), byteOrder = u32(7),
           bpp = u32(11), bytesPerLine = u32(12), ncolors = u32(19);
  // Lines may be padded past the pixels (a 24-bit root has 3 bytes a pixel in 4-byte-a-pixel lines).
  if (format != 2 || (bpp != 24 && bpp != 32) || width == 0 || height == 0) return false;
  const uint32_t bytes = bpp / 8;
  if (bytesPerLine < width * bytes) return false;
  size_t off = headerSize + size_t(ncolors) * 12;
  if (d.size() < off + size_t(bytesPerLine) * height) return false;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      auto p = reinterpret_cast<const unsigned char*>(d.data()) + off + size_t(y) * bytesPerLine + x * bytes;
      // Least significant byte first (byte order 0) or most.
      uint32_t v = 0;
      for (uint32_t i = 0; i < bytes; ++i) v |= uint32_t(p[byteOrder == 0 ? i : bytes - 1 - i]) << (8 * i);
      out.pixels[size_t(y) * width + x] = v & 0xFFFFFF;
    }
  return true;
}

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
  bool inside(const Geometry& o) const {
    return x >= o.x && y >= o.y && x + width <= o.x + o.width && y + height <= o.y + o.height;
  }
};
// Where the window is on the screen (xdotool's answer is off by the frame a window manager adds).
Geometry geometryOf(const std::string& window) {
  Geometry g;
  std::stringstream info(output("xwininfo -id " + window));
  auto value = [](const std::string& line, const char* key, int& out) {
    if (auto at = line.find(key); at != std::string::npos) out = std::atoi(line.c_str() + at + std::strlen(key));
  };
  for (std::string line; std::getline(info, line);) {
    value(line, "Absolute upper-left X:", g.x);
    value(line, "Absolute upper-left Y:", g.y);
    value(line, "Width:", g.width);
    value(line, "Height:", g.height);
  }
  return g;
}



// What the screen shows of the window (the root's pixels where the window is): what a person
// sees, which a window's own capture need not be.
bool captureOnScreen(const std::string& window, Capture& out) {
  const Geometry g = geometryOf(window);
  const int x = g.x, y = g.y, w = g.width, h = g.height;
  Capture root;
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || !capture("root", root) || x + w > root.width || y + h > root.height)
    return false;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) out.pixels[size_t(r) * w + c] = root.at(x + c, y + r);
  return true;
}

// An open menu as the window draws it, in the rectangle: mostly the menu's white (the window's
// background is grey), with a row in the highlight colour.
bool menuShows(const Capture& c, const ui::Rect& frame) {
  int white = 0, highlight = 0, total = 0;
  for (int y = int(frame.y) + 3; y < int(frame.y + frame.height) - 3 && y < c.height; ++y)
    for (int x = int(frame.x) + 3; x < int(frame.x + frame.width) - 3 && x < c.width; ++x, ++total) {
      uint32_t p = c.at(x, y);
      if (p == 0xFFFFFF) ++white;
      int r = int(p >> 16), g = int((p >> 8) & 255), b = int(p & 255);
      if (std::abs(r - 59) < 8 && std::abs(g - 117) < 8 && std::abs(b - 217) < 8) ++highlight;
    }
  return total > 0 && white * 3 > total && highlight >= int(frame.width) * 8;
}

bool sameIn(const Capture& a, const Capture& b, const ui::Rect& r) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = std::max(0, int(r.y)); y < std::min(a.height, int(r.y + r.height)); ++y)
    for (int x = std::max(0, int(r.x)); x < std::min(a.width, int(r.x + r.width)); ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// The screen once GTK has drawn the last change: two captures in a row agree.
bool settledOnScreen(const std::string& window, Capture& out) {
  return eventually([&] {
    Capture again;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return captureOnScreen(window, out) && captureOnScreen(window, again) && out.pixels == again.pixels;
  });
}

std::string windowTitled(const std::string& title) {
  std::string id;
  eventually([&] {
    auto ids = visibleWindows("--name '^" + title + "$'");
    Capture c;
    if (ids.empty() || !capture(ids.front(), c)) return false;
    if (std::none_of(c.pixels.begin(), c.pixels.end(), [&](uint32_t p) { return p != c.pixels.front(); })) return false;
    id = ids.front();
    return true;
  });
  return id;
}

const ui::ControlFrame* find(const std::vector<ui::ControlFrame>& list, const std::string& name) {
  for (const auto& c : list)
    if (c.identifier == name || c.title == name) return &c;
  return nullptr;
}

const ui::ControlFrame* firstEditable(const std::vector<ui::ControlFrame>& list) {
  for (const auto& c : list)
    if (c.editable) return &c;
  return nullptr;
}

std::string centre(const ui::Rect& r) {
  return std::to_string(static_cast<int>(r.x + r.width / 2)) + " " + std::to_string(static_cast<int>(r.y + r.height / 2));
}
std::string centre(const ui::ControlFrame& c) { return centre(c.frame); }

// A person's click: pressed, held a moment, let go (xdotool's own click can be too quick for
// the toolkit to see a press and a release).
void clickAt(const std::string& window, const std::string& where) {
  xdo("mousemove --window " + window + " " + where + " sleep 0.05 mousedown 1 sleep 0.1 mouseup 1");
}

class DialogWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* p : {"Xvfb", "xdotool", "xwd", "xwininfo"})
      if (!onPath(p)) {
        skip_ = std::string(p) + " is not installed (Debian packages xvfb, xdotool, x11-apps, x11-utils)";
        return;
      }
    // The server picks a free display number and writes it to the pipe. It is used once it
    // answers a client; one that does not (servers starting side by side) is replaced.
    for (int attempt = 0; attempt < 3; ++attempt) {
      int fds[2];
      if (::pipe(fds) != 0) {
        skip_ = "no pipe";
        return;
      }
      char dir[] = "/tmp/ztpde-screen-XXXXXX";
      if (!::mkdtemp(dir)) {
        skip_ = "no folder for the screen";
        return;
      }
      screenDir_ = dir;
      screenFile = screenDir_ + "/Xvfb_screen0";
      xvfb_ = spawn({"Xvfb", "-displayfd", "5", "-screen", "0", "1280x1024x24", "-fbdir", screenDir_, "-nolisten", "tcp"},
                    {}, "/dev/null", fds[1]);
      ::close(fds[1]);
      std::string number;
      pollfd pfd{fds[0], POLLIN, 0};
      auto end = Clock::now() + std::chrono::seconds(10);
      while (xvfb_ > 0 && (number.empty() || number.back() != '\n') && Clock::now() < end) {
        if (::poll(&pfd, 1, 100) > 0) {
          char c;
          if (::read(fds[0], &c, 1) != 1) break;
          number += c;
        }
      }
      ::close(fds[0]);
      if (xvfb_ > 0 && !number.empty()) {
        display_ = ":" + number.substr(0, number.size() - 1);
        ::setenv("DISPLAY", display_.c_str(), 1);
        if (eventually([] { return !output("xdotool getdisplaygeometry").empty(); }, 5)) return;
      }
      TearDownTestSuite();
    }
    display_.clear();
    skip_ = "Xvfb did not start";
  }
  static void TearDownTestSuite() {
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      waitFor(xvfb_, 5);
      xvfb_ = -1;
    }
    if (!screenDir_.empty()) {
      std::error_code ec;
      fs::remove_all(screenDir_, ec);
      screenDir_.clear();
    }
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    prefs_ = root_.path() + "/prefs";
    fs::create_directories(prefs_);
    // The administrator's preferences, where the Wake-on-LAN settings go.
    fs::create_directories(root_.path() + "/Library/Preferences");
    ::setenv("ZT_USER_PREFERENCES_DIR", prefs_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ZT_USER_PREFERENCES_DIR");
    if (HasFailure() && fs::exists(log_)) std::printf("the tool's output:\n%s\n", toolOutput().c_str());
  }
  // What the tool printed (stdout and stderr).
  std::string toolOutput() const { return fileText(log_); }

  // The dialog's controls as the toolkit lays them out, headless: the print dialog's window
  // with its buttons, the device dialog and the Wake-on-LAN dialog opened from it.
  struct Frames {
    std::vector<ui::ControlFrame> print, device, wol;
    std::string nextMediaType;  // the item after the selected one
    std::map<std::string, ui::gtk::MenuPlacement> menus;  // where each pop-up's menu shows
  };
  // The sample tree's queue, or one of a server.
  Frames headlessFrames(std::shared_ptr<host::CupsServer> server = nullptr, const std::string& queue = kQueue) {
    Frames f;
    ui::Application& app = ui::Application::shared();
    app.reset();
    app.setReaperTimeout(5);
    rt::setPreferredLanguages({"en"});
    std::string error;
    auto dialog = server ? server->openDialog(server, queue, error) : host::Dialog::open(queue, error);
    EXPECT_TRUE(dialog) << error;
    if (!dialog) return f;
    auto panel = host::PanelHost::open(*dialog, ZT_ORBITA_BUNDLE, error);
    EXPECT_TRUE(panel) << error;
    if (!panel || !panel->show()) return f;
    cf::Ref<host::PrintButtons> buttons = host::PrintButtons::attach(panel->window());
    f.print = ui::listControls(panel->window());
    if (auto* p = ui::as<ui::PopUpButton>(panel->window()->contentView()->viewWithIdentifier("MediaType")))
      f.nextMediaType = p->itemTitleAtIndex(p->indexOfSelectedItem() + 1);
    for (const auto& c : f.print)
      if (auto* p = ui::as<ui::PopUpButton>(panel->window()->contentView()->viewWithIdentifier(c.identifier)))
        f.menus[c.identifier] = ui::gtk::placeMenu(*p, contentSize(panel->window()));
    // Each step runs inside the modal run of the window it lists, then opens the next.
    if (server) {
      // A server's printer is not asked about itself.
      panel->window()->setDelegate(nullptr);
      return f;
    }
    app.performOnMainThread([&] {
      f.device = ui::listControls(app.modalWindow());
      app.script().enqueue("press Wake-on-LAN...");
      app.performOnMainThread([&] {
        f.wol = ui::listControls(app.modalWindow());
        app.script().enqueue("press Cancel; press OK");
      }, ui::kModalPanelMode);
    }, ui::kModalPanelMode);
    app.script().enqueue("press \"Device Information...\"");
    EXPECT_TRUE(app.runScript());
    panel->window()->setDelegate(nullptr);
    panel.reset();
    dialog.reset();
    app.reset();
    return f;
  }

  // The four sample panels behind the panel pop-up, as `ztpde dialog` opens them by default: the
  // controls of the first panel and of Finishing, and where the menus show.
  struct SetFrames {
    std::vector<ui::ControlFrame> basic, finishing, customPaper;
    ui::gtk::MenuPlacement panelMenu, punchMenu;
    int64_t finishingItem = -1, threeHoles = -1;
    ui::Size content;
  };
  SetFrames panelSetFrames() {
    SetFrames f;
    ui::Application& app = ui::Application::shared();
    app.reset();
    app.setReaperTimeout(5);
    rt::setPreferredLanguages({"en"});
    std::string error;
    auto dialog = host::Dialog::open(kQueue, error);
    EXPECT_TRUE(dialog) << error;
    if (!dialog) return f;
    const std::string plugins = fs::path(ZTPDE_TOOL).parent_path().parent_path() / "PlugIns";
    auto set = host::PanelSet::open(*dialog, host::PanelSet::bundlesIn(plugins), error);
    EXPECT_TRUE(set) << error;
    if (!set) return f;
    cf::Ref<host::PrintButtons> buttons = host::PrintButtons::attach(set->window());
    f.basic = ui::listControls(set->window());
    f.content = contentSize(set->window());
    f.panelMenu = ui::gtk::placeMenu(*set->popUp(), contentSize(set->window()));
    f.finishingItem = set->popUp()->indexOfItemWithTitle("Finishing");
    // The Basic panel's sub-window, listed inside its modal run.
    app.performOnMainThread([&] {
      f.customPaper = ui::listControls(app.modalWindow());
      app.script().enqueue("press Cancel");
    }, ui::kModalPanelMode);
    app.script().enqueue("press \"Custom Paper Size...\"");
    EXPECT_TRUE(app.runScript());
    EXPECT_TRUE(set->showPanel(size_t(set->find("Finishing"))));
    f.finishing = ui::listControls(set->window());
    if (auto* p = ui::as<ui::PopUpButton>(set->window()->contentView()->viewWithIdentifier("PunchOption"))) {
      f.punchMenu = ui::gtk::placeMenu(*p, contentSize(set->window()));
      f.threeHoles = p->indexOfItemWithTitle("3 Holes");
    }
    set->window()->setDelegate(nullptr);
    set.reset();
    dialog.reset();
    app.reset();
    return f;
  }

  static ui::Size contentSize(const ui::Window* w) {
    ui::Rect r = w->contentRect();
    return {std::ceil(r.width), std::ceil(r.height)};
  }

  static constexpr const char* kQueue = "Orbita_74K_3";
  static inline std::string skip_, display_, screenDir_;
  static inline pid_t xvfb_ = -1;
  zttest::DriverRoot root_;
  std::string prefs_;
  std::string log_ = root_.path() + "/out.txt";
};

std::vector<std::string> toolEnv() {
  // The software renderer of GTK, and no accessibility bus: the same pixels on every machine.
  return {"GSK_RENDERER=cairo", "GDK_DEBUG=gl-disable", "GTK_A11Y=none", "GDK_BACKEND=x11"};
}

TEST_F(DialogWindow, MouseAndKeyboardReachTheControlsAndPrintPrintsTheTicket) {
  Frames f = headlessFrames();
  const ui::ControlFrame* mediaType = find(f.print, "MediaType");
  const ui::ControlFrame* deviceButton = find(f.print, "Device Information...");
  const ui::ControlFrame* wolButton = find(f.device, "Wake-on-LAN...");
  const ui::ControlFrame* deviceOK = find(f.device, "OK");
  const ui::ControlFrame* wolEnable = find(f.wol, "Wake-on-LAN");
  const ui::ControlFrame* wolMac = firstEditable(f.wol);
  const ui::ControlFrame* wolOK = find(f.wol, "OK");
  const ui::ControlFrame* wolCancel = find(f.wol, "Cancel");
  const ui::ControlFrame* staple = find(f.print, "Staple");
  auto names = [](const std::vector<ui::ControlFrame>& list) {
    std::string out;
    for (const auto& c : list) out += " " + c.className + ":" + c.identifier + ":\"" + c.title + "\"";
    return out;
  };
  ASSERT_TRUE(mediaType && deviceButton && wolButton && deviceOK && wolEnable && wolMac && wolOK && wolCancel && staple)
      << "print:" << names(f.print) << "\ndevice:" << names(f.device) << "\nwol:" << names(f.wol);
  EXPECT_EQ(mediaType->title, "Plain");

  const std::string png = root_.path() + "/window.png", log = log_;
  pid_t tool = spawn({ZTPDE_TOOL, "dialog", "--window", "--root", root_.path(), "--bundle", ZT_ORBITA_BUNDLE, "--queue",
                      kQueue, png},
                     toolEnv(), log);
  ASSERT_GT(tool, 0);
  Reaper reaper{tool};

  std::string print = windowTitled("Print");
  ASSERT_FALSE(print.empty()) << "no window titled Print";
  Capture before, now;
  ASSERT_TRUE(settledOnScreen(print, before));

  // The pop-up's menu opens on the screen; the arrow moves to the next item and Return chooses it.
  clickAt(print, centre(*mediaType));
  ASSERT_TRUE(eventually([&] { return captureOnScreen(print, now) && menuShows(now, f.menus["MediaType"].frame); }))
      << "the menu is not on the screen";
  xdo("key Down Return");
  ASSERT_TRUE(eventually([&] {
    return captureOnScreen(print, now) && !menuShows(now, f.menus["MediaType"].frame) && !sameIn(now, before, mediaType->frame);
  })) << "the menu did not close with the choice";

  // A sub-window and one of its own: cancelled first, then filled in by typing and accepted.
  clickAt(print, centre(*deviceButton));
  std::string device = windowTitled("Printer Information");
  ASSERT_FALSE(device.empty());
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "accepted" : "cancelled");
    clickAt(device, centre(*wolButton));
    std::string wol = windowTitled("Wake-on-LAN");
    ASSERT_FALSE(wol.empty());
    if (accept) clickAt(wol, centre(*wolEnable));
    clickAt(wol, centre(*wolMac));
    // All of what the field holds is replaced by the typing.
    xdo("key ctrl+a");
    xdo(std::string("type --delay 20 ") + (accept ? "00:1b:2c:3d:4e:5f" : "66:66:66:66:66:66"));
    clickAt(wol, centre(accept ? *wolOK : *wolCancel));
    ASSERT_TRUE(eventually([&] { return visibleWindows("--name '^Wake-on-LAN$'").empty(); }));
  }
  clickAt(device, centre(*deviceOK));
  ASSERT_TRUE(eventually([&] { return visibleWindows("--name '^Printer Information$'").empty(); }));
  // Stapling is greyed out without a finisher: a click on it says why in the hint area.
  clickAt(print, centre(*staple));

  // What the window shows now is what the renderer draws (written when Print is pressed).
  // Once GTK has drawn the last change: two captures in a row agree.
  Capture shot, again;
  ASSERT_TRUE(eventually([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return capture(print, shot) && capture(print, again) && shot.pixels == again.pixels;
  }));
  xdo("key Return");
  int status = waitFor(tool, 20);
  reaper.pid = -1;
  const std::string out = toolOutput();
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("pressed: Print\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Paper Type: \"" + f.nextMediaType + "\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  WoLEnable = \"True\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  DestMacAddr = \"00:1b:2c:3d:4e:5f\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("shouldPrint: true\n"), std::string::npos) << out;
  EXPECT_NE(out.find("hint: Not available with the current settings.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  StapleSet = \"False\"\n"), std::string::npos) << out;
  // GTK was used as it expects: no critical or warning message.
  EXPECT_EQ(out.find("-CRITICAL **"), std::string::npos) << out;
  EXPECT_EQ(out.find("-WARNING **"), std::string::npos) << out;

  auto image = gfx::loadImage(png);
  ASSERT_TRUE(image);
  // The PNG has the title bar and a frame line around the content.
  const int bar = static_cast<int>(ui::Window::kTitleBarHeight);
  ASSERT_EQ(shot.width, image->width());
  ASSERT_EQ(shot.height, image->height() - bar);
  int differing = 0, total = 0;
  for (int y = 1; y < shot.height - 1; ++y)
    for (int x = 1; x < shot.width - 1; ++x, ++total) {
      uint32_t a = shot.at(x, y), b = image->pixel(x, y + bar) & 0xFFFFFF;
      int worst = 0;
      for (int sh : {0, 8, 16}) worst = std::max(worst, std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)));
      if (worst > 48) ++differing;
    }
  // Anti-aliased edges may differ a little; the picture may not.
  EXPECT_LT(differing, total / 200) << differing << " of " << total << " pixels differ";
}

// The default dialog's four panels: the panel pop-up's menu lies inside the window and shows on
// the screen; Escape and a click outside close it without a change; a click on an item switches
// the panel, whose controls then take the mouse.
TEST_F(DialogWindow, MenusInsideTheWindowShowCloseAndSwitchPanels) {
  SetFrames f = panelSetFrames();
  const ui::ControlFrame* panelPopUp = find(f.basic, "Panel");
  const ui::ControlFrame* viewType = find(f.basic, "ViewType");
  const ui::ControlFrame* punch = find(f.finishing, "PunchOption");
  auto names = [](const std::vector<ui::ControlFrame>& list) {
    std::string out;
    for (const auto& c : list) out += " " + c.className + ":" + c.identifier + ":\"" + c.title + "\"";
    return out;
  };
  ASSERT_TRUE(panelPopUp && viewType && punch && f.finishingItem >= 0 && f.threeHoles >= 0)
      << "basic:" << names(f.basic) << "\nfinishing:" << names(f.finishing);
  const ui::Rect panelMenu = f.panelMenu.frame, finishing = f.panelMenu.items[size_t(f.finishingItem)];
  const ui::Rect threeHoles = f.punchMenu.items[size_t(f.threeHoles)];
  // The radio button below the first, Detail View.
  const ui::Rect detailView{viewType->frame.x, viewType->frame.y + viewType->frame.height / 2, 40, viewType->frame.height / 2};
  ASSERT_GT(finishing.height, 0);
  ASSERT_GT(threeHoles.height, 0);
  // Wholly inside the window: the case a screen pieced together window by window showed wrong.
  ASSERT_TRUE(panelMenu.x > 0 && panelMenu.y >= 0 && panelMenu.x + panelMenu.width < f.content.width &&
              panelMenu.y + panelMenu.height < f.content.height);
  ASSERT_FALSE(ui::contains(panelMenu, ui::center(detailView)));

  pid_t tool = spawn({ZTPDE_TOOL, "dialog", "--window", "--root", root_.path(), "--queue", kQueue}, toolEnv(), log_);
  ASSERT_GT(tool, 0);
  Reaper reaper{tool};
  std::string print = windowTitled("Print");
  ASSERT_FALSE(print.empty()) << "no window titled Print";
  Capture before, now;
  ASSERT_TRUE(settledOnScreen(print, before));
  ASSERT_FALSE(menuShows(before, panelMenu));

  // Escape, then a click outside the menu (on Detail View, which the click must not reach).
  for (const char* close : {"escape", "click outside"}) {
    SCOPED_TRACE(close);
    clickAt(print, centre(*panelPopUp));
    ASSERT_TRUE(eventually([&] { return captureOnScreen(print, now) && menuShows(now, panelMenu); }))
        << "the menu is not on the screen";
    if (close == std::string("escape"))
      xdo("key Escape");
    else
      clickAt(print, centre(detailView));
    ASSERT_TRUE(eventually([&] { return captureOnScreen(print, now) && now.pixels == before.pixels; }))
        << "the window changed";
  }

  clickAt(print, centre(*panelPopUp));
  ASSERT_TRUE(eventually([&] { return captureOnScreen(print, now) && menuShows(now, panelMenu); }));
  clickAt(print, centre(finishing));
  // The Finishing panel's pop-up is drawn where Basic had none.
  ASSERT_TRUE(eventually([&] { return captureOnScreen(print, now) && !menuShows(now, panelMenu) && !sameIn(now, before, punch->frame); }));
  ASSERT_TRUE(settledOnScreen(print, before));
  clickAt(print, centre(*punch));
  ASSERT_TRUE(eventually([&] { return captureOnScreen(print, now) && menuShows(now, f.punchMenu.frame); }));
  clickAt(print, centre(threeHoles));
  ASSERT_TRUE(eventually([&] { return captureOnScreen(print, now) && !menuShows(now, f.punchMenu.frame); }));
  xdo("key Return");
  int status = waitFor(tool, 30);
  reaper.pid = -1;
  const std::string out = toolOutput();
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("pressed: Print\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Punch Holes: \"3 Holes\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  PunchOption = \"3holes\"\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("-CRITICAL **"), std::string::npos) << out;
  EXPECT_EQ(out.find("-WARNING **"), std::string::npos) << out;
}

// A window manager on the suite's display while it lives.
struct WindowManager {
  pid_t pid = -1;
  bool start(const std::string& log) {
    if (!onPath("openbox")) return false;
    pid = spawn({"openbox", "--sm-disable"}, {}, log);
    // It runs once it tells the root window about the desktops it manages; a loaded machine may
    // take a while to start it.
    return pid > 0 && eventually([] { return std::system("xdotool get_num_desktops >/dev/null 2>&1") == 0; }, 30);
  }
  ~WindowManager() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      waitFor(pid, 5);
    }
  }
};

// A sub-window of the dialog lying wholly over the Print window, without a window manager and
// with one: it opens over the Print window, what it draws is on the screen where it lies,
// typing shows in it, and its OK sets what the ticket carries; the window manager's close
// cancels it.
TEST_F(DialogWindow, ASubWindowOverThePrintWindowShowsAndTakesTyping) {
  SetFrames f = panelSetFrames();
  const ui::ControlFrame* button = find(f.basic, "CustomPaper");
  const ui::ControlFrame* printButton = find(f.basic, "Print");
  const ui::ControlFrame* width = find(f.customPaper, "Width");
  const ui::ControlFrame* height = find(f.customPaper, "Height");
  const ui::ControlFrame* ok = find(f.customPaper, "OK");
  ASSERT_TRUE(button && printButton && width && height && ok);

  for (bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
    WindowManager wm;
    if (managed) {
      const std::string wmLog = root_.path() + "/wm.txt";
      ASSERT_TRUE(wm.start(wmLog)) << "openbox did not start (Debian package openbox):\n" << fileText(wmLog);
    }
    pid_t tool = spawn({ZTPDE_TOOL, "dialog", "--window", "--root", root_.path(), "--queue", kQueue}, toolEnv(), log_);
    ASSERT_GT(tool, 0);
    Reaper reaper{tool};
    std::string print = windowTitled("Print");
    ASSERT_FALSE(print.empty()) << "no window titled Print";
    clickAt(print, centre(*button));
    std::string sub = windowTitled("Custom Paper Size");
    ASSERT_FALSE(sub.empty());
    if (managed) {
      // The window manager's close (its Alt+F4) is the dialog's Cancel, and ends its run.
      xdo("key alt+F4");
      ASSERT_TRUE(eventually([&] { return visibleWindows("--name '^Custom Paper Size$'").empty(); }))
          << "the window manager's close did not close the dialog";
      clickAt(print, centre(*button));
      sub = windowTitled("Custom Paper Size");
      ASSERT_FALSE(sub.empty()) << "the Print window takes no clicks after the dialog was closed";
    }
    // A dialog opens over the window it belongs to, centred, whoever places it.
    const Geometry p = geometryOf(print);
    Geometry opened;
    EXPECT_TRUE(eventually([&] {
      opened = geometryOf(sub);
      return opened.inside(p) && std::abs((opened.x + opened.width / 2) - (p.x + p.width / 2)) <= 4;
    }, 5)) << "the dialog opened at " << opened.x << "," << opened.y << ", the Print window is at " << p.x << "," << p.y;
    // Then wholly over the Print window, away from where it opened.
    xdo("windowmove " + sub + " " + std::to_string(p.x + 150) + " " + std::to_string(p.y + 150));
    ASSERT_TRUE(eventually([&] {
      Geometry g = geometryOf(sub);
      // A window manager puts its frame there, and the window inside the frame.
      return std::abs(g.x - (p.x + 150)) < 40 && std::abs(g.y - (p.y + 150)) < 40 && g.inside(p);
    })) << "the sub-window is not over the Print window";
    Capture blank;
    ASSERT_TRUE(settledOnScreen(sub, blank));
    // The first field has the focus as the dialog opens: typing needs no click.
    xdo("type --delay 20 300");
    clickAt(sub, centre(*height));
    xdo("type --delay 20 400");
    // The screen shows what the sub-window drew, typing included.
    Capture screen, own;
    bool same = false;
    ASSERT_TRUE(eventually([&] {
      if (!captureOnScreen(sub, screen) || !capture(sub, own) || own.width != screen.width || own.height != screen.height)
        return false;
      int differing = 0;
      for (size_t i = 0; i < own.pixels.size(); ++i) differing += own.pixels[i] != screen.pixels[i];
      same = differing < int(own.pixels.size() / 100);
      return same && !sameIn(screen, blank, width->frame) && !sameIn(screen, blank, height->frame);
    })) << (same ? "the typing does not show" : "the screen does not show the sub-window");
    clickAt(sub, centre(*ok));
    ASSERT_TRUE(eventually([&] { return visibleWindows("--name '^Custom Paper Size$'").empty(); }));
    clickAt(print, centre(*printButton));
    int status = waitFor(tool, 30);
    reaper.pid = -1;
    const std::string out = toolOutput();
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("pressed: Print\n"), std::string::npos) << out;
    // The sizes as the bundle keeps them: the typed digits' codes.
    EXPECT_NE(out.find("  CustomPaperWidth = \"333030\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  CustomPaperHeight = \"343030\"\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("-CRITICAL **"), std::string::npos) << out;
  }
}

#ifdef ORBITA_FILTER
// ztpde print --window on a private CUPS server: what the user chose in the window is printed;
// Cancel prints nothing.
TEST_F(DialogWindow, PrintSubmitsWhatTheUserChoseAndCancelNothing) {
  zttest::PrivateCupsd cupsd;
  std::string error = cupsd.start(ORBITA_FILTER);
  if (error.rfind("skip: ", 0) == 0) GTEST_SKIP() << error.substr(6);
  ASSERT_EQ(error, "") << cupsd.log();
  ASSERT_EQ(cupsd.addQueues(std::string(ZT_SOURCE_DIR) + "/driver/etc/cups/ppd/Orbita_74K_3.ppd"), "");
  std::shared_ptr<host::CupsServer> server = host::CupsServer::connect(cupsd.address(), error);
  ASSERT_TRUE(server) << error;
  const std::string doc = cupsd.dir() + "/doc.ps";
  std::ofstream(doc) << "%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n%%EOF\n";
  // The window's controls as the tool lays them out for this queue.
  Frames f = headlessFrames(server, "Orbita_71K_3");
  const ui::ControlFrame* duplex = find(f.print, "Duplex");
  const ui::ControlFrame* printButton = find(f.print, "Print");
  const ui::ControlFrame* cancelButton = find(f.print, "Cancel");
  ASSERT_TRUE(duplex && printButton && cancelButton);
  const ui::Rect menu = f.menus["Duplex"].frame;

  for (bool print : {true, false}) {
    SCOPED_TRACE(print ? "Print" : "Cancel");
    pid_t tool = spawn({ZTPDE_TOOL, "print", "--window", "--root", root_.path(), "--server", cupsd.address(), "--queue",
                        "Orbita_71K_3", doc},
                       toolEnv(), log_);
    ASSERT_GT(tool, 0);
    Reaper reaper{tool};
    std::string window = windowTitled("Print");
    ASSERT_FALSE(window.empty());
    Capture now;
    clickAt(window, centre(*duplex));
    ASSERT_TRUE(eventually([&] { return captureOnScreen(window, now) && menuShows(now, menu); }));
    xdo("key Down Return");
    ASSERT_TRUE(eventually([&] { return captureOnScreen(window, now) && !menuShows(now, menu); }));
    // With the mouse: a key would go to whichever window has the focus.
    clickAt(window, centre(print ? *printButton : *cancelButton));
    // A job through a private cupsd may take a while on a loaded machine.
    int status = waitFor(tool, 60);
    reaper.pid = -1;
    const std::string out = toolOutput();
    ASSERT_EQ(status, 0) << out;
    int job = 0;
    if (!print) {
      EXPECT_NE(out.find("pressed: Cancel\n"), std::string::npos) << out;
      EXPECT_EQ(out.find("job "), std::string::npos) << out;
      continue;
    }
    ASSERT_EQ(std::sscanf(out.c_str(), "job Orbita_71K_3-%d", &job), 1) << out;
    zttest::JobAttributes attrs = zttest::jobAttributes(server->http(), cupsd.port(), job, true);
    EXPECT_EQ(attrs.get("ZTDuplex"), "Double") << cupsd.log();
  }
}
#endif

// Where a menu shows needs no display: the selected row over the button, the menu inside the
// window, a taller one scrolled to the selected row.
TEST(MenuPlacement, SelectedRowOverTheButtonInsideTheWindow) {
  struct Case {
    const char* name;
    double y;        // of the pop-up
    int items;       // 0 and 1 hidden after the first
    int selected;
    double top, height, scrollRange;  // the menu's frame; -1: the row over the button decides
  };
  const ui::Size content{640, 484};
  const Case cases[] = {
      {"in the middle", 200, 5, 2, -1, 108, 0},
      {"at the top", 9, 5, 3, 0, 108, 0},
      {"at the bottom", 460, 5, 0, 484 - 108, 108, 0},
      {"taller than the window", 200, 40, 20, 0, 484, 40 * 20 + 8 - 484},
      {"taller, first item", 9, 40, 0, 0, 484, 40 * 20 + 8 - 484},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::View content_view(ui::Rect{0, 0, content.width, content.height});
    auto p = cf::make<ui::PopUpButton>(ui::Rect{300, c.y, 170, 22});
    content_view.addSubview(p.get());
    for (int i = 0; i < c.items; ++i) p->addItemWithTitle("Item " + std::to_string(i));
    p->selectItemAtIndex(c.selected);
    ui::gtk::MenuPlacement m = ui::gtk::placeMenu(*p, content);
    ASSERT_EQ(m.items.size(), size_t(c.items));
    const ui::Rect chosen = m.items[size_t(c.selected)];
    ASSERT_GT(chosen.height, 0) << "the selected row is in sight";
    if (c.top < 0) {
      EXPECT_DOUBLE_EQ(chosen.y, c.y + 1);
    } else {
      EXPECT_DOUBLE_EQ(m.frame.y, c.top);
    }
    EXPECT_DOUBLE_EQ(m.frame.height, c.height);
    EXPECT_DOUBLE_EQ(m.scrollRange, c.scrollRange);
    EXPECT_GE(m.scroll, 0);
    EXPECT_LE(m.scroll, m.scrollRange);
    EXPECT_GE(m.frame.y, 0);
    EXPECT_LE(m.frame.y + m.frame.height, content.height);
    // Rows that show lie inside the menu, one below the other.
    for (size_t i = 1; i < m.items.size(); ++i) {
      if (m.items[i].height > 0 && m.items[i - 1].height > 0) {
        EXPECT_DOUBLE_EQ(m.items[i].y, m.items[i - 1].y + 20);
      }
    }
    if (c.scrollRange > 0) {
      EXPECT_TRUE(std::any_of(m.items.begin(), m.items.end(), [](const ui::Rect& r) { return r.height == 0; }))
          << "some rows are scrolled out of sight";
      // Over the button where it can be, else as near as the scrolling allows.
      if (c.selected == 20) {
        EXPECT_NEAR(chosen.y, c.y + 1, 1);
      }
    }
  }
  // Hidden items take no row; a separator takes a short one.
  ui::View content_view(ui::Rect{0, 0, content.width, content.height});
  auto p = cf::make<ui::PopUpButton>(ui::Rect{300, 200, 170, 22});
  content_view.addSubview(p.get());
  p->addItemsWithTitles({"A", "B", "C"});
  p->addSeparatorItem();
  p->addItemWithTitle("D");
  p->itemAtIndex(1)->setHidden(true);
  p->selectItemAtIndex(0);
  ui::gtk::MenuPlacement m = ui::gtk::placeMenu(*p, content);
  EXPECT_EQ(m.items[1].height, 0);
  EXPECT_DOUBLE_EQ(m.items[2].y, m.items[0].y + 20);
  EXPECT_DOUBLE_EQ(m.items[4].y, m.items[2].y + 20 + 9);
  EXPECT_DOUBLE_EQ(m.frame.height, 3 * 20 + 9 + 8);
}

TEST_F(DialogWindow, WithoutADisplayExitsWithAMessage) {
  const std::string log = log_;
  std::string saved = display_;
  ::unsetenv("DISPLAY");
  pid_t tool = spawn({ZTPDE_TOOL, "dialog", "--window", "--root", root_.path()}, {"WAYLAND_DISPLAY="}, log);
  ::setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_GT(tool, 0);
  EXPECT_EQ(waitFor(tool, 20), 1);
  const std::string out = toolOutput();
  EXPECT_NE(out.find("ztpde: --window: cannot open a display"), std::string::npos) << out;
}

}  // namespace
