// Arbitrary bytes as a settings file: the load and the record reader must neither crash, hang
// nor read out of bounds, and may fail only with a SettingsError. What loads must also save and
// load back the same, and stored numbers must read back as written.

#include "settings/number_text.h"
#include "settings/settings_error.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "support/held_settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using vistrel::SettingsError;

// Takes whatever the file holds, as long as the conversions let it through.
struct PermissiveWindow final : vistrel::test::HeldSettings {
    // Height and width are left out: seven significant digits do not hold every float.
    bool sameStoredSettings(const PermissiveWindow& other) const {
        return drives == other.drives && thresholds == other.thresholds &&
               beepBoxes == other.beepBoxes && memoryMs == other.memoryMs && diskMs == other.diskMs;
    }
};

const std::string& settingsPath() {
    static const std::string path = [] {
        const auto dir = std::filesystem::temp_directory_path() / "vistrel-settings-fuzz";
        std::filesystem::create_directories(dir);
        return (dir / "monitor.dat").string();
    }();
    return path;
}

void expect(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

void checkNumberTexts(const std::string& text) {
    const double value = vistrel::numberValue(text);
    try {
        const std::int64_t whole = vistrel::toInt64(value);
        if (std::llabs(whole) <= (std::int64_t{1} << 53)) {
            expect(vistrel::toInt64(vistrel::numberValue(vistrel::numberText(whole))) == whole,
                   "an integer reads back as written");
        }
    } catch (const SettingsError&) {
    }
    try {
        const std::string single = vistrel::numberTextSingle(vistrel::toSingle(value));
        expect(single.size() <= vistrel::SettingsFile::kMaxTextSize, "a float text fits a record");
    } catch (const SettingsError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = settingsPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::abort();
    }

    bool loaded = false;
    PermissiveWindow window;
    try {
        vistrel::loadSettings(path, "/", window);
        loaded = true;
    } catch (const SettingsError&) {
    }
    if (loaded) {
        // Throws nothing it should not: anything thrown here ends the run as a crash.
        vistrel::saveSettings(path, "/", window);
        PermissiveWindow again;
        vistrel::loadSettings(path, "/", again);
        expect(again.sameStoredSettings(window), "saved settings load back the same");
    }

    vistrel::SettingsFile file;
    file.open(path);
    const int records = static_cast<int>(size / vistrel::SettingsFile::kRecordSize) + 2;
    for (int n = 1; n <= records; ++n) {
        try {
            const std::string text = file.readRecord(n);
            expect(text.size() <= vistrel::SettingsFile::kMaxTextSize, "a text fits its record");
            checkNumberTexts(text);
        } catch (const SettingsError&) {
        }
    }
    file.close();
    return 0;
}
