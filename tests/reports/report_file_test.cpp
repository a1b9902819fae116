#include "app/reports/report_file.h"

#include "app/reports/layout/text.h"
#include "support/wait_for.h"

#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

using namespace reports;
using namespace reports::layout;

namespace {

// Holds up the freeing of a report's document until the test opens it (or a few seconds pass),
// and notes when the document has gone.
struct FreeingGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> freed = false;

    void letThrough()
    {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

class HeldUpText : public Text {
public:
    explicit HeldUpText(std::shared_ptr<FreeingGate> gate)
        : Text(QStringLiteral("Held up"), TextStyle{10}), gate_(std::move(gate))
    {
    }
    ~HeldUpText() override
    {
        std::unique_lock lock(gate_->mutex);
        gate_->opened.wait_for(lock, std::chrono::seconds(5), [this] { return gate_->open; });
        gate_->freed = true;
    }

private:
    std::shared_ptr<FreeingGate> gate_;
};

} // namespace

// A report of thousands of records takes a while to free: the job answers, with its file or its
// cancel, without waiting for that, and what it made is freed afterwards all the same.
TEST(ReportFile, theJobAnswersBeforeWhatItMadeIsFreed)
{
    const std::shared_ptr<const PdfFonts> fonts = await(PdfFonts::load());
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        const auto gate = std::make_shared<FreeingGate>();
        ReportJob job;
        if (cancelled)
            job.cancel.request();
        const auto make = [gate] {
            auto document = std::make_shared<Document>();
            Section section;
            section.body = {std::make_shared<HeldUpText>(gate)};
            document->sections.push_back(std::move(section));
            return std::shared_ptr<const Document>(std::move(document));
        };
        std::optional<PdfFile> file;
        bool heardCancel = false;
        try {
            file = await(writeReportFile(make, fonts, job));
        } catch (const Cancelled&) {
            heardCancel = true;
        }
        EXPECT_EQ(heardCancel, cancelled);
        EXPECT_EQ(file.has_value(), !cancelled);
        if (file) {
            EXPECT_TRUE(QFileInfo(file->path).isFile());
        }
        EXPECT_FALSE(gate->freed);
        gate->letThrough();
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate->freed.load(); }, 10'000));
    }
}
