// The start-up sequence against fakes: what an empty store gives, how stored
// options are applied, and which steps are reported when something fails.
#include "shell/startup.h"
#include "fakes/fake_world.h"

#include <gtest/gtest.h>

namespace {

using platform::Control;

struct StartupFixture : ::testing::Test {
  fakes::FakeWorld world;
  shell::AppContext context{world.services};
  int recordings = 0;
  shell::StartupHooks hooks{[this] { ++recordings; }};

  void SetUp() override {
    // The view reports folder-box changes like the window does: to the
    // handler that stores them.
    world.view.setEventSink(&sink);
  }
  void load() { shell::runStartup(context, hooks); }

  // Only the folder-box change matters during start-up.
  struct Sink final : platform::MainViewEvents {
    shell::AppContext* context = nullptr;
    void buttonClicked(Control) override {}
    void optionClicked(Control) override {}
    void folderTextChanged() override {
      context->settings.save(QStringLiteral("Folder"), context->view().folderText());
    }
    void mouseMoved(Control, QPoint) override {}
    void listKeyDown(int) override {}
    void listDoubleClicked() override {}
    void listMousePressed() override {}
    void listMouseReleased() override {}
    void listItemClicked() override {}
    bool listDragOver(bool) override { return false; }
    void listDropped(const QStringList&) override {}
    void windowClosing() override {}
  } sink;

  // "description|step" of every error report shown, in order.
  QStringList reports() const {
    QStringList out;
    for (const auto& m : world.dialogs.messages) {
      if (m.caption != QLatin1String("Application Error")) continue;
      const QString description = m.text.section(QStringLiteral("\r\n"), 0, 0);
      const QString step = m.text.section(QStringLiteral("at line "), 1).section(QLatin1Char('\r'), 0, 0);
      out.append(description + QLatin1Char('|') + step);
    }
    return out;
  }
};

TEST_F(StartupFixture, EmptyStoreGivesTheDefaults) {
  sink.context = &context;
  load();
  EXPECT_EQ(world.view.caption_, QStringLiteral("Tessavane"));
  EXPECT_TRUE(world.view.iconSet_);
  EXPECT_EQ(context.applicationTitle, QStringLiteral("Tessavane"));
  EXPECT_EQ(world.view.columns_, QStringList{QStringLiteral("Photoshop File(s)")});
  EXPECT_EQ(world.view.columnWidths_.value(1), 7000);
  EXPECT_EQ(world.view.folderText_, QStringLiteral("C:\\Users\\ann\\Desktop\\"));
  EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), QStringLiteral("C:\\Users\\ann\\Desktop\\"));
  EXPECT_TRUE(world.view.saveToFolderSelected_);
  EXPECT_FALSE(world.view.saveBesideSourceSelected_);
  EXPECT_TRUE(world.view.outputFolderFrameEnabled_);
  EXPECT_EQ(recordings, 1);
  EXPECT_TRUE(world.view.backgrounds_.isEmpty());  // no skin file, no recolouring
  EXPECT_TRUE(world.view.mouseIcon_.isEmpty());    // no hand pointer file
  EXPECT_TRUE(world.dialogs.messages.empty());
  // Nothing but the folder box's change is written at start-up.
  EXPECT_EQ(world.settings.writes, QStringList{QStringLiteral("Folder=C:\\Users\\ann\\Desktop\\")});
}

TEST_F(StartupFixture, StoredOptionsAreApplied) {
  struct Case {
    const char* storedSaveToFolder;
    const char* storedSaveBesideSource;
    bool saveToFolder, saveBesideSource;
  };
  const Case cases[] = {
      {"False", "True", false, true}, {"True", "True", false, true}, {"False", "False", false, false},
      {"true", "FALSE", true, false}, {"-1", "0", true, false},      {" 0 ", "2.5", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.storedSaveToFolder) + "/" + c.storedSaveBesideSource);
    fakes::FakeWorld w;
    w.settings.put(QStringLiteral("Option1"), QString::fromUtf8(c.storedSaveToFolder));
    w.settings.put(QStringLiteral("Option2"), QString::fromUtf8(c.storedSaveBesideSource));
    shell::AppContext ctx(w.services);
    shell::runStartup(ctx, {});
    EXPECT_EQ(w.view.saveToFolderSelected_, c.saveToFolder);
    EXPECT_EQ(w.view.saveBesideSourceSelected_, c.saveBesideSource);
    EXPECT_EQ(w.view.outputFolderFrameEnabled_, c.saveToFolder);
    EXPECT_TRUE(w.dialogs.messages.empty());
  }
}

TEST_F(StartupFixture, StoredEmptyFolderStaysEmptyAndSamplesAreNotRecordedAgain) {
  sink.context = &context;
  world.settings.put(QStringLiteral("Folder"), QString());
  world.settings.put(QStringLiteral("Snapshot"), QStringLiteral("x"));
  load();
  EXPECT_EQ(world.view.folderText_, QString());
  EXPECT_EQ(recordings, 0);
}

TEST_F(StartupFixture, OptionsThatAreNotBooleansAreReportedInStepOrder) {
  sink.context = &context;
  world.settings.put(QStringLiteral("Option1"), QStringLiteral("maybe"));
  world.settings.put(QStringLiteral("Option2"), QStringLiteral("yes"));
  load();
  EXPECT_EQ(reports(), (QStringList{QStringLiteral("Type mismatch|134"), QStringLiteral("Type mismatch|136")}));
  // Both options keep their state and the sequence went on to its end.
  EXPECT_TRUE(world.view.saveToFolderSelected_);
  EXPECT_TRUE(world.view.outputFolderFrameEnabled_);
  EXPECT_EQ(world.view.columns_.size(), 1);
}

TEST_F(StartupFixture, MissingDesktopIsReportedAtStep132) {
  sink.context = &context;
  world.desktop.desktop.clear();
  load();
  ASSERT_EQ(reports().size(), 1);
  EXPECT_TRUE(reports().front().endsWith(QStringLiteral("|132")));
  EXPECT_EQ(world.view.folderText_, QString());
  EXPECT_FALSE(world.settings.get(QStringLiteral("Folder")).has_value());
}

TEST_F(StartupFixture, UnreadableStoreIsReportedAtEveryReadingStep) {
  sink.context = &context;
  world.settings.failReads = true;
  load();
  QStringList steps;
  for (const QString& r : reports()) steps.append(r.section(QLatin1Char('|'), 1));
  EXPECT_EQ(steps,
            (QStringList{QStringLiteral("106"), QStringLiteral("132"), QStringLiteral("134"), QStringLiteral("136")}));
  EXPECT_EQ(world.view.caption_, QStringLiteral("Tessavane"));
}

TEST_F(StartupFixture, HandPointerAndSkinFilesBesideTheProgram) {
  sink.context = &context;
  world.fileSystem.addFile(QStringLiteral("C:\\Program Files\\Tessavane\\HAND-M.CUR"));
  world.fileSystem.addFile(QStringLiteral("C:\\Program Files\\Tessavane\\x\\o.cjs"));
  load();
  EXPECT_EQ(world.view.mouseIcon_, QStringLiteral("C:\\Program Files\\Tessavane\\HAND-M.CUR"));
  for (Control c : {Control::Window, Control::SaveOptionFrame, Control::OutputFolderFrame, Control::SaveToFolderOption,
                    Control::SaveBesideSourceOption}) {
    EXPECT_EQ(world.view.backgrounds_.value(c), 0x8000000Fu);
  }
  EXPECT_FALSE(world.view.backgrounds_.contains(Control::OutputFolderBox));
}

TEST_F(StartupFixture, UnreadableHandPointerIsReportedAtStep104) {
  sink.context = &context;
  world.fileSystem.addFile(QStringLiteral("C:\\Program Files\\Tessavane\\HAND-M.CUR"));
  world.view.failMouseIcon_ = true;
  load();
  ASSERT_EQ(reports().size(), 1);
  EXPECT_TRUE(reports().front().endsWith(QStringLiteral("|104")));
}

TEST_F(StartupFixture, HomePageOpensOnlyWhenTheDrawIsSeven) {
  struct Case {
    double draw;
    bool opens;
  };
  for (const Case c : {Case{0.06, true}, Case{0.0699, true}, Case{0.05, false}, Case{0.07, false}, Case{0.99, false}}) {
    fakes::FakeWorld w;
    w.clock.time = 3600.5;
    w.random.values.push_back(c.draw);
    shell::AppContext ctx(w.services);
    shell::runStartup(ctx, {});
    EXPECT_EQ(w.desktop.openedUrls.size(), c.opens ? 1 : 0) << c.draw;
    ASSERT_EQ(w.random.seeds.size(), 1u);
    EXPECT_DOUBLE_EQ(w.random.seeds.front(), 3600.5);
  }
}

}  // namespace
