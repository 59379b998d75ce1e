#include "settings/settings_store.h"

#include "settings/drive_text.h"
#include "settings/message_text.h"
#include "settings/number_text.h"
#include "settings/record_map.h"
#include "settings/settings_error.h"
#include "settings/settings_file.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <vector>

namespace vistrel {

namespace {

// Runs one record's step, naming the record in any failure. Errors of the file layer already
// name it and pass unchanged; they are raised outside these steps.
template <typename Step>
auto annotated(const char* action, const std::string& path, int record, Step&& step) {
    try {
        return step();
    } catch (const std::exception& error) {
        std::throw_with_nested(SettingsError(std::string("Cannot ") + action + " record " +
                                             std::to_string(record) + " of the settings file " +
                                             quotedText(path) + ": " + error.what()));
    }
}

// A stored number converted for its control; a failure quotes the text as it is stored, not
// the number read from it.
template <typename Number>
Number numberOf(const std::string& text, Number (*convert)(double), const char* what) {
    try {
        return convert(numberValue(text));
    } catch (const SettingsError&) {
        throw SettingsError("its text " + quotedText(text) + " is outside the range of " + what);
    }
}

std::string diskRateText(std::int32_t ms) {
    return ms % 1000 == 0 ? numberText(ms / 1000)
                          : numberTextSingle(static_cast<float>(ms) / 1000.0f);
}

float windowSizeOf(const std::string& text, const char* what) {
    const float twips = numberOf(text, toSingle, "a single-precision number");
    if (!(twips >= 0 && twips <= records::kMaxWindowSize)) {
        throw SettingsError(
            "its text " + quotedText(text) + " is no window " + what + " (0 to " +
            numberText(static_cast<std::int64_t>(records::kMaxWindowSize)).substr(1) + " twips)");
    }
    return twips;
}

} // namespace

float storedWindowSize(float twips) {
    return std::isnan(twips) ? 0.0f : std::clamp(twips, 0.0f, records::kMaxWindowSize);
}

void loadSettings(const std::string& path, const std::string& systemDrive, SettingsTarget& target) {
    SettingsFile file;
    file.open(path);
    // Each record is read just before it is applied, so a failure leaves the later ones unread.
    // A record past the end of the file takes its default, which the load then writes.
    std::vector<int> missing;
    const auto apply = [&](int record, auto&& use) {
        std::string text;
        if (file.holdsRecord(record)) {
            text = file.readRecord(record);
        } else {
            text = records::defaultText(record, systemDrive);
            missing.push_back(record);
        }
        annotated("load", path, record, [&] { use(text); });
    };
    for (int row = 1; row <= kDriveRowCount; ++row) {
        apply(records::drive(row), [&](const std::string& text) { target.selectDrive(row, text); });
    }
    for (int row = 1; row <= kDriveRowCount; ++row) {
        apply(records::threshold(row), [&](const std::string& text) {
            target.setThreshold(row, numberOf(text, toInt64, "a 64-bit integer"));
        });
    }
    apply(records::kHeight,
          [&](const std::string& text) { target.setWindowHeight(windowSizeOf(text, "height")); });
    apply(records::kWidth,
          [&](const std::string& text) { target.setWindowWidth(windowSizeOf(text, "width")); });
    for (int row = 1; row <= kDriveRowCount; ++row) {
        apply(records::beepBox(row), [&](const std::string& text) {
            target.setBeepBox(row, numberOf(text, toInt16, "a 16-bit integer"));
        });
    }
    apply(records::kMemoryInterval, [&](const std::string& text) {
        target.setMemoryInterval(numberOf(text, toInt32, "a 32-bit integer"));
    });
    apply(records::kDiskInterval, [&](const std::string& text) {
        target.setDiskInterval(numberOf(
            text, +[](double seconds) { return toInt32(seconds * 1000.0); },
            "a 32-bit integer of milliseconds"));
    });
    if (!missing.empty() && !file.isReadOnly()) {
        for (const int record : missing) {
            file.writeRecord(record, records::defaultText(record, systemDrive));
        }
    }
    file.close();
}

std::string recoverSettings(const std::string& path, const std::string& systemDrive,
                            SettingsTarget& target) {
    // The failed load closed its file on the way out, so there is nothing left open to close.
    SettingsFile file;
    file.open(path);
    // The defaults go over bytes that may still matter to the user: keep them first.
    std::string kept = file.isReadOnly() ? std::string() : file.keepCopy();
    for (int record = records::kFirst; record <= records::kLast; ++record) {
        file.writeRecord(record, records::defaultText(record, systemDrive));
    }
    file.close();
    loadSettings(path, systemDrive, target);
    return kept;
}

void saveSettings(const std::string& path, const std::string& systemDrive,
                  const SettingsTarget& target) {
    SettingsFile file;
    file.open(path);
    const auto store = [&](int record, auto&& textOf) {
        const std::string text = annotated("save", path, record, textOf);
        file.writeRecord(record, text);
    };
    for (int row = 1; row <= kDriveRowCount; ++row) {
        store(records::drive(row),
              [&] { return storedDriveText(target.driveText(row), systemDrive); });
    }
    for (int row = 1; row <= kDriveRowCount; ++row) {
        store(records::threshold(row), [&] { return numberText(target.threshold(row)); });
    }
    store(records::kHeight,
          [&] { return numberTextSingle(storedWindowSize(target.windowHeight())); });
    store(records::kWidth,
          [&] { return numberTextSingle(storedWindowSize(target.windowWidth())); });
    for (int row = 1; row <= kDriveRowCount; ++row) {
        store(records::beepBox(row), [&] { return numberText(target.beepBox(row)); });
    }
    // The rates belong to the Sample Rates window, but a file without them would start the
    // next time at the defaults, not at what ran.
    if (!file.holdsRecord(records::kMemoryInterval)) {
        store(records::kMemoryInterval, [&] { return numberText(target.memoryInterval()); });
    }
    if (!file.holdsRecord(records::kDiskInterval)) {
        store(records::kDiskInterval, [&] { return diskRateText(target.diskInterval()); });
    }
    file.close();
}

StoredRates loadSampleRates(const std::string& path) {
    SettingsFile file;
    file.open(path);
    // A record past the end of the file takes its default, as the main window's load did.
    const auto stored = [&file](int record) {
        return file.holdsRecord(record) ? file.readRecord(record)
                                        : records::defaultText(record, {});
    };
    StoredRates rates{stored(records::kMemoryInterval), stored(records::kDiskInterval)};
    file.close();
    return rates;
}

void saveSampleRates(const std::string& path, std::int32_t memoryMs, std::int32_t diskMs) {
    SettingsFile file;
    file.open(path);
    file.writeRecord(records::kMemoryInterval, numberText(memoryMs));
    file.writeRecord(records::kDiskInterval, diskRateText(diskMs));
    file.close();
}

std::string storedDriveText(const std::string& selection, const std::string& systemDrive) {
    if (selection.size() <= SettingsFile::kMaxTextSize) {
        return selection;
    }
    const std::string_view part = drivePart(selection);
    if (!part.empty() && part.size() <= SettingsFile::kMaxTextSize) {
        return std::string(part);
    }
    return systemDrive;
}

} // namespace vistrel
