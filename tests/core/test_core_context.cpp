/*
 * Tests the context behind a print panel: recognising the printer model, reading the driver's
 * settings and customisation files, and keeping the per-queue dictionary inside the print
 * settings. Most model checks run a panel over a simulated host and a temporary driver root, whose
 * files are edited before the context reads them. The tree tests skip that check and set the
 * product and queue names by hand on a minimal host. Log lines are captured where a failure shows
 * only in the log.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "../host/driver_root.h"
#include "core/core_context.h"
#include "host/host_dialog.h"
#include "printcore/cups_ppd.h"
#include "store/print_settings.h"

using namespace pc;

namespace {

// Captured system-log lines.
class LogCapture {
 public:
  // The sink holds a pointer to this object, so the capture must stay where it was constructed for
  // as long as it is installed.
  LogCapture() {
    sys::setLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  // An empty sink is set so that no later log line is written into the destroyed vector.
  ~LogCapture() { sys::setLogSink({}); }
  bool has(const std::string& text) const {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// A panel's context over the simulated host, as the panel wires it.
class Panel {
 public:
  // With an empty queue name the host opens the 71K-3 queue, which several tests below rely on. A
  // failed open leaves the dialog null and the context unwired, so the tests assert on the dialog
  // first; a constructor cannot use ASSERT itself.
  explicit Panel(const char* queue = "") {
    std::string error;
    dialog = host::Dialog::open(queue, error);
    EXPECT_TRUE(dialog) << error;
    if (!dialog) return;
    ctx.ZTSession.object = dialog->callback();
    // The session points into this same object, so a panel must not be moved or copied once it is
    // built.
    ctx.ZTSession.Context = &ctx.coreContext;
    PDECoreInitializeContext(&ctx.coreContext, cf::str("OrbitaPDE").get());
  }
  ZTSession* session() { return &ctx.ZTSession; }
  PDECoreContext& core() { return ctx.coreContext; }

  // Declared before the context and therefore destroyed after it: the dialog still exists while
  // the context lets go of what it holds.
  std::unique_ptr<host::Dialog> dialog;
  PluginContext ctx{};
};

TEST(SupportedModels, ExactWholeStringMatch) {
  struct Case {
    const char* manufacturer;
    const char* model;
    bool supported;
    int32_t index;
  };
  // The index is the model's place in the driver's table, 0 for the 74K-3 and 1 for the 71K-3, and
  // -1 without a match. Case, a trailing blank or one more character each prevent a match, in the
  // manufacturer as well as in the model.
  const Case cases[] = {
      {"ORBITA", "Orbita 71K-3", true, 1},  {"ORBITA", "Orbita 74K-3", true, 0},
      {"ORBITA", "orbita 71k-3", false, -1}, {"ORBITA", "Orbita 71K-3 ", false, -1},
      {"", "Orbita 71K-3", false, -1},       {nullptr, "Orbita 71K-3", false, -1},
      {"ORBITA", "", false, -1},             {"Orbita", "Orbita 71K-3", false, -1},
      {"ORBITA", "Orbita 71K-3X", false, -1},
  };
  for (const auto& c : cases) {
    // Neither a valid index nor -1, so the check below also proves that the index is written when
    // the model is refused.
    int32_t index = 99;
    EXPECT_EQ(MyPPDModelIsSupported(c.manufacturer, c.model, &index), c.supported) << c.model;
    EXPECT_EQ(index, c.index) << (c.manufacturer ? c.manufacturer : "(null)") << " / " << c.model;
  }
  EXPECT_TRUE(MyPPDModelIsSupported("ORBITA", "Orbita 74K-3", nullptr));
  EXPECT_STREQ(MyPPDModelGetJobTicketKey(0)->c_str(), "74K-3");
  EXPECT_STREQ(MyPPDModelGetJobTicketKey(1)->c_str(), "71K-3");
  // Index 2 is one past the last model and gives null.
  EXPECT_EQ(MyPPDModelGetJobTicketKey(2), nullptr);
  EXPECT_EQ(MyPPDModelGetEncryptionType(1), 1u);
}

TEST(SupportedModels, EncryptionIdsAreDriverSettings) {
  zttest::DriverRoot root;
  auto settings = cf::plist::readFile(root.file(zttest::kDriverSettings));
  ASSERT_TRUE(settings);
  // The shipped defaults: the key id differs between the models, the model id does not.
  EXPECT_NE(MyPPDModelGetEncryptionKeyID(0), MyPPDModelGetEncryptionKeyID(1));
  EXPECT_EQ(MyPPDModelGetEncryptionModelID(0), MyPPDModelGetEncryptionModelID(1));

  // Each replacement is seen, also one within the file system's clock tick (same mtime).
  for (int keyID : {41, 43, 45}) {
    root.editPlist(zttest::kDriverSettings, [&](cf::MutableDictionary& d) {
      // The new array takes the place of all shipped rows and has one for the 71K-3 only. That is
      // why model 0 reads 0 below instead of its earlier id.
      auto models = cf::MutableArray::create();
      auto row = cf::MutableDictionary::create();
      row->set("ModelName", cf::str("Orbita 71K-3"));
      row->set("EncryptKeyID", cf::Number::create(keyID));
      row->set("EncryptModelID", cf::Number::create(42));
      models->append(row);
      d.set("Models", models);
    });
    // Rows are found by "ModelName", not by position: the only row is the array's first, yet it
    // answers for index 1. The rounds must read 41, 43 and 45 in turn, so a value kept from the
    // round before would fail.
    EXPECT_EQ(MyPPDModelGetEncryptionKeyID(1), static_cast<uint32_t>(keyID));
    EXPECT_EQ(MyPPDModelGetEncryptionModelID(1), 42u);
    EXPECT_EQ(MyPPDModelGetEncryptionKeyID(0), 0u);  // no row for it now
  }
}

TEST(ModelCheck, BothSampleModelsAreSupported) {
  zttest::DriverRoot root;
  cf::Ref<cf::Object> file = cf::plist::readFile(root.file(zttest::kDriverSettings));
  auto* ids = cf::dyn<cf::Dictionary>(file);
  ASSERT_NE(ids, nullptr);
  struct Case {
    const char* queue;
    const char* ticketKey;
    const char* model;
  };
  for (const Case& c : {Case{"Orbita_71K_3", "71K-3", "Orbita 71K-3"}, Case{"Orbita_74K_3", "74K-3", "Orbita 74K-3"}}) {
    Panel panel(c.queue);
    ASSERT_TRUE(panel.dialog);
    EXPECT_EQ(PDECoreOnInitialize(panel.session()), 0);
    ASSERT_TRUE(PDECoreGetPPDProductNameArgument(panel.session())) << c.queue;
    EXPECT_EQ(PDECoreGetPPDProductNameArgument(panel.session())->utf8(), c.ticketKey);
    ASSERT_TRUE(PDECoreGetPrintQueueNameArgument(panel.session()));
    EXPECT_EQ(PDECoreGetPrintQueueNameArgument(panel.session())->utf8(), c.queue);
    EXPECT_EQ(PDECoreGetEncryptionTypeArgument(panel.session()), 1);
    // The ids are the driver settings' row of the model.
    int32_t keyID = -1, modelID = -1;
    for (const auto& item : ids->getAs<cf::Array>("Models")->items()) {
      auto* row = cf::dyn<cf::Dictionary>(item.get());
      if (row->getAs<cf::String>("ModelName")->equals(c.model)) {
        keyID = row->getAs<cf::Number>("EncryptKeyID")->int32Value();
        modelID = row->getAs<cf::Number>("EncryptModelID")->int32Value();
      }
    }
    EXPECT_EQ(PDECoreGetEncryptionKeyIDArgument(panel.session()), keyID);
    EXPECT_EQ(PDECoreGetEncryptionModelIDArgument(panel.session()), modelID);
    // The passwords and the administrator's community and own key are secret; user names are not.
    for (const char* secret : {"AuthPassword", "SecurePrintPassword", "AcquireCommunity", "CustomAESKeyInfo"})
      EXPECT_TRUE(PDECoreIsEncryptionTargetArgument(cf::str(secret).get(), panel.session())) << secret;
    EXPECT_FALSE(PDECoreIsEncryptionTargetArgument(cf::str("AuthUser").get(), panel.session()));
    // A null key is no target, even with the key list loaded.
    EXPECT_FALSE(PDECoreIsEncryptionTargetArgument(nullptr, panel.session()));
    EXPECT_EQ(panel.core().mainFrame.initialViewState, 1);
    // The context itself outlives this call, so the getters below can still be asked and must
    // answer null for the released names.
    PDECoreOnTerminate(panel.session());
    EXPECT_FALSE(PDECoreGetPPDProductNameArgument(panel.session()));
    EXPECT_FALSE(PDECoreGetPluginNameArgument(panel.session()));
  }
}

TEST(ModelCheck, ModelNameWithAnExtraCharacterSetsNothing) {
  zttest::DriverRoot root;
  // The PPD line is replaced before the panel opens the queue, so the host already reads the
  // altered name.
  root.replaceLine(zttest::kQueue71, "*ModelName:", "*ModelName: \"Orbita 71K-3X\"");
  Panel panel;
  ASSERT_TRUE(panel.dialog);
  EXPECT_FALSE(PDECoreIsEncryptionTargetArgument(cf::str("AuthPassword").get(), panel.session()));  // before the check
  PDECoreOnInitialize(panel.session());
  EXPECT_FALSE(panel.core().ppdProductName);
  EXPECT_FALSE(panel.core().printQueueName);
  // Without the key list nothing counts as secret, so even "AuthPassword" is refused at the end of
  // the test, just as it was before the check ran.
  EXPECT_FALSE(panel.core().encryptTargetKeys);
  EXPECT_EQ(panel.core().encryptType, 0);
  EXPECT_EQ(panel.core().encryptKeyID, 0);
  EXPECT_FALSE(PDECoreIsEncryptionTargetArgument(cf::str("AuthPassword").get(), panel.session()));
}

TEST(ModelCheck, SectionWithoutEnableKeepsOnlyTheTicketKey) {
  zttest::DriverRoot root;
  root.editPlist(zttest::kCustomize, [](cf::MutableDictionary& d) {
    // Only this one key goes; the rest of the section stays readable.
    cf::dyn<cf::MutableDictionary>(d.get("OrbitaPDE"))->remove("Enable");
  });
  Panel panel;
  ASSERT_TRUE(panel.dialog);
  PDECoreOnInitialize(panel.session());
  // The ticket key is set even though the check does not complete. A product name alone therefore
  // does not show that the queue name and the encryption values were filled in.
  ASSERT_TRUE(panel.core().ppdProductName);
  EXPECT_EQ(panel.core().ppdProductName->utf8(), "71K-3");
  EXPECT_FALSE(panel.core().printQueueName);
  EXPECT_EQ(panel.core().encryptType, 0);
  EXPECT_EQ(panel.core().encryptKeyID, 0);
  EXPECT_EQ(panel.core().encryptModelID, 0);
}

TEST(ModelCheck, NoPPDInTheSessionSetsNothing) {
  zttest::DriverRoot root;
  Panel panel;
  ASSERT_TRUE(panel.dialog);
  // Takes the PPD away after the dialog has opened, so the host and its session are still there
  // and only the PPD lookup can fail.
  SetPPDRefInSession(panel.dialog->session(), nullptr);
  PDECoreOnInitialize(panel.session());
  EXPECT_FALSE(panel.core().ppdProductName);
  // A non-null marker that is never dereferenced. It shows that the lookup clears the caller's
  // pointer on failure as well as returning an error.
  ppd_file_t* ppd = reinterpret_cast<ppd_file_t*>(1);
  EXPECT_NE(GetPPDReference(panel.session(), &ppd), 0);
  EXPECT_EQ(ppd, nullptr);
}

TEST(ModelCheck, HostWithoutPrintSettings) {
  zttest::DriverRoot root;
  Panel panel;
  ASSERT_TRUE(panel.dialog);
  host::Callback* host = panel.dialog->callback();
  host->setOffersSettings(false);  // as before a printer is chosen
  // Installed after the panel has opened, so only the lines of the calls below are captured.
  LogCapture log;
  PDECoreOnInitialize(panel.session());
  ASSERT_TRUE(panel.core().printQueueName);  // the check needs the session only
  EXPECT_EQ(host->printSessionCalls(), 1);  // and asks the host for it once
  EXPECT_EQ(PDECoreGetPrintSettingZTDictionary(panel.session()), nullptr);
  EXPECT_FALSE(PDECoreGetPrintSettingDictionary(panel.session()));
  EXPECT_EQ(PDECoreGetModelDictionary(panel.session()), nullptr);
  // A missing settings dictionary is reported at the product level and again at the queue level,
  // so one failed call leaves both lines.
  EXPECT_TRUE(log.has("PDECoreGetModelDictionary error2"));
  EXPECT_TRUE(log.has("PDECoreGetModelDictionary error3"));
  EXPECT_EQ(PDECoreSetModelDictionary(panel.session(), cf::MutableDictionary::create().get()), 0);
}

TEST(ModelCheck, PaperViewDefaultSetsTheInitialViewState) {
  struct Case {
    const char* what;
    cf::Ref<cf::Object> value;
    int32_t state;
  };
  // Only the Boolean false gives state 2. The text "False" is not a Boolean and is treated like a
  // missing value, which keeps the initial state 1.
  const Case cases[] = {
      {"true", cf::Ref<cf::Object>(cf::Boolean::get(true)), 1},
      {"false", cf::Ref<cf::Object>(cf::Boolean::get(false)), 2},
      {"a string", cf::str("False"), 1},
      {"absent", nullptr, 1},
  };
  for (const auto& c : cases) {
    zttest::DriverRoot root;
    root.editPlist(zttest::kCustomize, [&](cf::MutableDictionary& d) {
      cf::dyn<cf::MutableDictionary>(d.get("OrbitaPDE"))->set("PaperViewDefault", c.value);
    });
    Panel panel;
    ASSERT_TRUE(panel.dialog);
    PDECoreOnInitialize(panel.session());
    EXPECT_EQ(panel.core().mainFrame.initialViewState, c.state) << c.what;
  }
}

TEST(ModelCheck, InitialStateOfTheContext) {
  PDECoreContext ctx{};
  // Values the initialisation does not use, to prove that it overwrites old contents and does not
  // rely on a zeroed context.
  ctx.connectionType = 5;
  ctx.mainFrame.initialViewState = 7;
  cf::Ref<cf::String> name = cf::str("OrbitaPDE");
  cf::String* copy = PDECoreInitializeContext(&ctx, name.get());
  ASSERT_NE(copy, nullptr);
  // The context gets a string object of its own, so it does not depend on the caller's.
  EXPECT_NE(copy, name.get());
  EXPECT_TRUE(copy->equals("OrbitaPDE"));
  EXPECT_EQ(ctx.connectionType, -1);
  EXPECT_EQ(ctx.mibModelCheckFlag, -1);
  EXPECT_EQ(ctx.mainFrame.initialViewState, 1);
  // This session has no host object; the getters below need only its context.
  ZTSession s{};
  s.Context = &ctx;
  PDECoreSetPrintedArgument(&s, true);
  // Printed and initialised are separate flags: setting the first leaves the second unset.
  EXPECT_TRUE(PDECoreIsPrintedArgument(&s));
  EXPECT_FALSE(PDECoreIsInitializedArgument(&s));
  EXPECT_EQ(PDECoreGetPPDProductNameArgument(nullptr), nullptr);
  // The paper sizes' record lives in the context, empty until the preview fills it.
  EXPECT_EQ(PDECoreGetPPDPapers(&s), &ctx.paperView.ppdPapers);
  EXPECT_EQ(PDECoreGetPPDPapers(&s)->numChoices, 0);
  EXPECT_EQ(PDECoreGetPPDPapers(nullptr), nullptr);
}

// Drives the model dictionary with a session wired by hand. Its host offers nothing but print
// settings, and the product and queue names that the model check would fill in are set directly.
// No driver root or PPD is needed, and each test can take away exactly the part it wants missing.
class ModelTree : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.object = host_.get();
    session_.Context = &ctx_;
    ctx_.ppdProductName = cf::str("71K-3");
    ctx_.printQueueName = cf::str("Orbita_71K_3");
  }
  struct Host : PDEPluginCallback {
    PMPrintSession printSession() override { return nullptr; }
    PMPrintSettings printSettings() override { return settings.get(); }
    PMPageFormat pageFormat() override { return nullptr; }
    ppd_file_t* ppdFile() override { return nullptr; }
    // Owns the settings that the getter hands out as a plain pointer. A test may set it to null to
    // play a host without settings.
    cf::Ref<PrintSettings> settings = PrintSettings::create();
  };
  PrintSettings& settings() { return *host_->settings; }

  cf::Ref<Host> host_ = cf::make<Host>();
  PDECoreContext ctx_{};
  ZTSession session_{};
  LogCapture log_;
};

TEST_F(ModelTree, CreatedOnDemandAndSharedWithTheSettings) {
  cf::MutableDictionary* model = PDECoreGetModelDictionary(&session_);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->count(), 0);
  // A second call answers the same object, so callers may edit what they get without storing it
  // again.
  EXPECT_EQ(PDECoreGetModelDictionary(&session_), model);
  model->set("MediaType-1", cf::str("Plain"));

  // The entry is part of the print settings, and of their flattened form.
  auto* qel2 = cf::dyn<cf::Dictionary>(settings().value("Qel2"));
  ASSERT_NE(qel2, nullptr);
  auto* level = qel2->getAs<cf::Dictionary>("71K-3");
  ASSERT_NE(level, nullptr);
  // The same pointer, not an equal copy: this is why the "MediaType-1" set above turns up in the
  // flattened data below without any call to store it.
  EXPECT_EQ(level->get("Orbita_71K_3"), model);
  cf::Ref<cf::Data> data;
  ASSERT_EQ(PMPrintSettingsCreateDataRepresentation(&settings(), &data, kPMDataFormatXMLDefault), kPMNoError);
  std::string xml(data->bytes().begin(), data->bytes().end());
  EXPECT_NE(xml.find("MediaType-1"), std::string::npos);
  // Creating missing levels is the normal course and logs nothing.
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ModelTree, ImmutableLevelFromAFileIsReplacedInPlace) {
  // All three levels are immutable: the product, the queue and the queue's own values. Each has to
  // become mutable before a caller can write to the result.
  auto stored = cf::Dictionary::create({{"71K-3", cf::Dictionary::create({{"Orbita_71K_3", cf::Dictionary::create({{"k", cf::str("v")}})}})}});
  settings().setValue("Qel2", stored);
  cf::MutableDictionary* model = PDECoreGetModelDictionary(&session_);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(cf::dyn<cf::String>(model->get("k"))->equals("v"));
  model->set("k2", cf::str("w"));
  // The mutable copy was put back into the tree. If it were only handed out, this call would make
  // another one and "k2" would be lost.
  EXPECT_EQ(PDECoreGetModelDictionary(&session_), model);
}

TEST_F(ModelTree, MissingNamesLogAndAnswerNull) {
  // Without the product name there is no key for the level below "Qel2", so the queue level cannot
  // be reached either and both errors are logged.
  ctx_.ppdProductName = nullptr;
  EXPECT_EQ(PDECoreGetModelDictionary(&session_), nullptr);
  EXPECT_TRUE(log_.has("PDECoreGetModelDictionary error2"));
  EXPECT_TRUE(log_.has("PDECoreGetModelDictionary error3"));
  // "Qel2" itself is still created.
  EXPECT_NE(cf::dyn<cf::MutableDictionary>(settings().value("Qel2")), nullptr);
}

TEST_F(ModelTree, SetNeverCreatesLevels) {
  auto d = cf::MutableDictionary::create();
  // 0 is returned although nothing was stored, the same result as for a successful set below.
  // Callers cannot tell the two apart by it.
  EXPECT_EQ(PDECoreSetModelDictionary(&session_, d.get()), 0);
  EXPECT_TRUE(log_.has("PDECoreGetModelDictionary error2"));
  EXPECT_TRUE(log_.has("PDECoreGetModelDictionary error3"));
  // Not even "Qel2" was added.
  EXPECT_EQ(settings().count(), 0);

  // Drops the two expected errors so that the last check covers only the calls from here on.
  log_.lines.clear();
  ASSERT_NE(PDECoreGetModelDictionary(&session_), nullptr);
  ASSERT_EQ(PDECoreSetModelDictionary(&session_, d.get()), 0);
  // Once the levels exist, the given dictionary itself becomes the queue's entry; it is not
  // copied.
  EXPECT_EQ(PDECoreGetModelDictionary(&session_), d.get());
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ModelTree, SnapshotKeepsStringsAndDropsPieceKeys) {
  settings().setValue("Title", cf::str("report"));
  settings().setValue("Title#1", cf::str("piece"));
  settings().setValue("Copies", cf::Number::create(2));
  cf::Ref<cf::Dictionary> snap = PDECoreGetPrintSettingDictionary(&session_);
  ASSERT_TRUE(snap);
  // Of the three values only "Title" is in the snapshot: "Copies" is a number, and "Title#1" is a
  // piece key.
  EXPECT_EQ(snap->count(), 1);
  EXPECT_TRUE(snap->getAs<cf::String>("Title")->equals("report"));
  // Taking the snapshot also changes the live settings. The piece key is removed from them, while
  // the number is left out of the snapshot only.
  EXPECT_EQ(settings().value("Title#1"), nullptr);
  EXPECT_NE(settings().value("Copies"), nullptr);

  host_->settings = nullptr;
  EXPECT_FALSE(PDECoreGetPrintSettingDictionary(&session_));
  EXPECT_EQ(PDECoreGetPrintSettingZTDictionary(&session_), nullptr);
}

TEST(Customization, RootIsReadOncePerContext) {
  zttest::DriverRoot root;
  PDECoreContext ctx{};
  ZTSession s{};
  s.Context = &ctx;
  PDECoreInitializeContext(&ctx, cf::str("OrbitaPDE").get());
  cf::Ref<cf::Dictionary> first = MyPListCreateRootDictionary(nullptr, &s);
  ASSERT_TRUE(first);
  // With the file deleted, only a copy held by the context can answer the next call.
  std::filesystem::remove(root.file(zttest::kCustomize));
  cf::Ref<cf::Dictionary> second = MyPListCreateRootDictionary(nullptr, &s);
  EXPECT_EQ(second, first);  // from the cache: the file is gone
  auto section = MyPListCreateCustomInfoDictionary(nullptr, cf::str("OrbitaPDE").get(), &s);
  EXPECT_TRUE(section);
  EXPECT_FALSE(MyPListCreateCustomInfoDictionary(nullptr, cf::str("EncryptTargetKeys").get(), &s));  // an array
  // The direct reader does not use the cache.
  EXPECT_FALSE(MyEntryPListCreateCustomDictionaryArgument(&s, &s));
  // Dropping the cached copy sends the next read back to the file, which is gone, so the root and
  // the model check built on it both fail.
  MyPListReleaseRootTmpDictionary(&s);
  EXPECT_FALSE(MyPListCreateRootDictionary(nullptr, &s));
  EXPECT_FALSE(PDECoreCheckPPDModel(&ctx, &s));
}

TEST(Customization, FirstReadersOnSeveralThreadsShareOneCopy) {
  // Device workers may be the first to read the file caches while the main thread reads too.
  zttest::DriverRoot root;
  // A race shows up only by chance, so it is tried 20 times, each with a new context whose caches
  // are empty.
  for (int round = 0; round < 20; ++round) {
    PDECoreContext ctx{};
    ZTSession s{};
    s.Context = &ctx;
    PDECoreInitializeContext(&ctx, cf::str("OrbitaPDE").get());
    constexpr int kThreads = 6;
    // Plain pointers, used only for comparing. The objects stay alive because the context keeps
    // its own reference to them.
    cf::Dictionary* roots[kThreads] = {};
    cf::Dictionary* settings[kThreads] = {};
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        // A simple start gate: each thread counts itself in and spins until the count reaches 0,
        // so that all six begin reading at nearly the same moment.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        roots[i] = MyPListCreateRootDictionary(nullptr, &s).get();
        settings[i] = PDECoreGetDriverSettings(&s);
      });
    // Joined before the results are read, and before the context and arrays that the threads use
    // by reference go out of scope.
    for (auto& t : threads) t.join();
    ASSERT_TRUE(ctx.mRootDictionary);
    ASSERT_TRUE(ctx.mDriverSettings);
    for (int i = 0; i < kThreads; ++i) {
      // Each thread must have got the copy that the context kept. A thread that loaded and
      // returned a second copy would hold a different pointer.
      EXPECT_EQ(roots[i], ctx.mRootDictionary.get());
      EXPECT_EQ(settings[i], ctx.mDriverSettings.get());
    }
    MyPListReleaseRootTmpDictionary(&s);
  }
}

TEST(Customization, UnreadableOrWrongRootReadsAsAbsent) {
  struct Case {
    const char* what;
    const char* text;
  };
  // The first text breaks off inside its dictionary. The second is a complete property list, but
  // its root is not a dictionary.
  for (const Case& c : {Case{"not a property list", "<plist><dict><key>x</key>"},
                        Case{"array root", "<plist version=\"1.0\"><array/></plist>"}}) {
    zttest::DriverRoot root;
    root.write(zttest::kCustomize, c.text);
    PDECoreContext ctx{};
    ZTSession s{};
    s.Context = &ctx;
    PDECoreInitializeContext(&ctx, cf::str("OrbitaPDE").get());
    EXPECT_FALSE(MyPListCreateRootDictionary(nullptr, &s)) << c.what;
    EXPECT_FALSE(PDECoreCheckPPDModel(&ctx, &s)) << c.what;
    EXPECT_FALSE(MyEntryPListCreateCustomDictionaryArgument(&s, &s)) << c.what;
  }
}

TEST(Customization, MissingPluginNameIsLogged) {
  LogCapture log;
  PDECoreContext ctx{};
  ZTSession s{};
  s.Context = &ctx;
  // The context was never initialised, so it has no plugin name to look a section up by.
  EXPECT_FALSE(PDECoreCheckPPDModel(&ctx, &s));
  EXPECT_TRUE(log.has("thisPtr->pluginName==NULL"));
}

TEST(DriverPaths, FixedPathsAndTheirResolvedForm) {
  struct Case {
    cf::Ref<cf::String> (*fn)(const void*);
    const char* path;
  };
  const Case cases[] = {
      {PDECoreCopyDriverRootPathString, "/Library/Printers/ORBITA/71K-3"},
      {PDECoreCopyPDEPlistPathString, "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.plist"},
      {PDECoreCopyCSTPlistPathString, "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.CST.plist"},
      {PDECoreCopyUICSTPlistPathString, "/Library/Printers/ORBITA/71K-3/Plist/PDECustomize.UICST.plist"},
      {PDECoreCopyPictDirectoryPathString, "/Library/Printers/ORBITA/71K-3/Pict"},
      {PDECoreCopyIconDirectoryPathString, "/Library/Printers/ORBITA/71K-3/Icons"},
  };
  zttest::DriverRoot root;
  for (const auto& c : cases) {
    cf::Ref<cf::String> p = c.fn(nullptr);
    EXPECT_EQ(p->utf8(), c.path);
    // The functions give the fixed installed path, and resolving puts the current root in front.
    // With a root of /tmp/r, the Pict path becomes /tmp/r/Library/Printers/ORBITA/71K-3/Pict.
    EXPECT_EQ(PDECoreResolvePath(p.get()), root.path() + c.path);
  }
  ZTSession s{};
  PDECoreContext ctx{};
  s.Context = &ctx;
  // The driver settings need only a context, neither a host object nor an initialised plugin name.
  cf::Dictionary* settings = PDECoreGetDriverSettings(&s);
  ASSERT_NE(settings, nullptr);
  EXPECT_NE(settings->getAs<cf::Array>("Models"), nullptr);
  EXPECT_EQ(PDECoreGetDriverSettings(&s), settings);  // once per context
}

TEST(CoArray, AppendsObjects) {
  auto a = cf::MutableArray::create();
  CoArrayAddObject(a.get(), cf::str("x").get());
  // A null object is skipped without an entry, so the count stays at 1.
  CoArrayAddObject(a.get(), nullptr);
  EXPECT_EQ(a->count(), 1);
}

}  // namespace
