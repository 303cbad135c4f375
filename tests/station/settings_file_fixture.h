#pragma once

// The settings file's tests, shared by the portable ones and those that need
// POSIX: one program run against a fresh current folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fake_window.h"
#include "ini_file.h"
#include "number_fields.h"
#include "program_settings.h"
#include "settings_file.h"
#include "settings_storage.h"
#include "temp_folder.h"

namespace {

// The window of one program run, keeping every panel-0 message in order.
class RecordingWindow : public FakeWindow {
public:
    std::vector<std::string> messages;
    void SetStatusText(int panel, const std::string& text) override
    {
        if (panel == 0)
            messages.push_back(text);
        FakeWindow::SetStatusText(panel, text);
    }
};

// One run of the program: a fresh window whose fields run their handlers.
struct ProgramRun {
    ProgramRun()
    {
        DeclareProgramSettings(station.settings);
        window.onFieldChanged = [this](Field f, const std::string& t) { FieldChanged(station, f, t); };
    }
    RecordingWindow window;
    Station station{window};
};

// The link budget's keys at their defaults, last in every file written.
const std::string kBudgetDefaultLines = "TxPowerW=100\nAntGainDbi=15\nDxAntGainDbi=15\nNoiseFigureDb=2\nBandwidthHz=2500\n"
                                        "RequiredSnrDb=0\nLinkLossDb=3\nRcsDbsm=20\nPathRank=view\n";

const std::string kDefaultFile = "[Avistrel]\n"
                                 "Add=https://opensky-network.org/api/states/all?\n"
                                 "Qth_Lat=46.0000\n"
                                 "Qth_Lon=11.0000\n"
                                 "Qth_Alt=650.0000\n"
                                 "ScP=jn56tr\n"
                                 "Radius=0.7000\n"
                                 "TokenUrl=https://auth.opensky-network.org/auth/realms/opensky-network/"
                                 "protocol/openid-connect/token\n"
                                 "PollSeconds=10\n"
                                 "Rotator=\n"
                                 "RotMinEl=0\n"
                                 "RotStep=1.0\n"
                                 "RotatorKept=\n"
                                 "SkyOpen=0\n"
                                 "SkyGeometry=\n"
                                 "SkyRange=90\n"
                                 "Predict=1\n"
                                 "PredictMaxSeconds=30\n"
                                 "WindowGeometry=\n"
                                 "DxLoc=\n"
                                 "DxAlt=0\n"
                                 "PathMinEl=0.0\n"
                                 "FrequencyMHz=0\n"
                                 "AutoFollow=0\n"
                                 "Horizon=\n"
                                 "DxHorizon=\n"
                                 "PathRefraction=1\n" +
                                 kBudgetDefaultLines +
                                 "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n";

// Each test runs in a fresh current directory of its own.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Valid());
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        // As the program takes it: in the bytes the file functions expect.
        here = CurrentFolderText().value_or("");
    }
    void TearDown() override { std::filesystem::current_path(saved); }

    std::string IniPath() const { return here + kFolderSeparator + "Avistrel.ini"; }

    std::string Contents() const
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(IniPath()));
        return FileBytes(IniPath());
    }

    void Put(const std::string& text) const { ASSERT_TRUE(PutFileBytes(IniPath(), text)); }

    static void ExpectFields(const ProgramRun& run, const std::vector<std::string>& texts)
    {
        const Field order[] = {Field::Edit1, Field::Edit2, Field::Edit4, Field::Edit6, Field::Edit3};
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(run.window.FieldText(order[i]), texts[i]) << "field " << i;
    }

    TempFolder dir;
    std::filesystem::path saved;
    std::string here;
};

[[maybe_unused]] void ExpectWriteError(Station& station, const std::string& path)
{
    try {
        IniFileSchreiben(station);
        ADD_FAILURE() << "the settings were written";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
}

} // namespace
