/*
 * Holds one heart cycle at a time in a single block of doubles and writes it out only when the
 * next cycle starts or the run finishes. CycleStart lays out the block, matching steps fill it row
 * by row through CopyRow, and Append passes it to WriteValueFiles and tallies the result. The
 * buffers are used without a lock, so the hooks must stay on one thread; only the status is
 * shared, under its mutex.
 */
#include "ValueRecorder.h"

#include <algorithm>
#include <system_error>

namespace {

// Indexed by ValueArray, so the order must match its enumerators: both the offsets and the row
// addresses are computed from these widths.
constexpr std::array<int, kValueArrayCount> kColumns = {
    kConnectionCount, kCompartmentCount, kCompartmentCount, 4, 4, 4, 4, 4, 4, 4};

void CopyChamberValues(const std::array<const CHeartChamber*, 4>& chambers,
                       double ChamberState::*field, double* row) {
    for (int c = 0; c < 4; ++c) {
        row[c] = chambers[c]->State.*field;
    }
}

} // namespace

ValueBuffers::ValueBuffers(int32_t rows, double cycleStartTime, double stepLength)
    : n(std::max(rows, int32_t{0})), s(ValueStride(n)), lines(ValueLineCount(n)),
      t0(cycleStartTime), dt(stepLength), columns(kColumns) {
    // The arrays lie end to end: with 1000 lines and widths 25, 20, 20, 4, the first four begin at
    // 0, 25000, 45000 and 65000.
    std::ptrdiff_t at = 0;
    for (int a = 0; a < kValueArrayCount; ++a) {
        offset[a] = at;
        at += static_cast<std::ptrdiff_t>(lines) * columns[a];
    }
    values = std::make_unique<double[]>(at); // zero-filled
    // With no lines, -1 matches no step counted from 0, so CopyRow is never reached.
    nextStep = lines > 0 ? 0 : -1;
}

std::string WriteValueFiles(const ValueBuffers& buffers, const std::filesystem::path& folder,
                            TextBuffer& text, std::string* mended) {
    // Held across the whole loop, so cycles of two recorders cannot interleave between one file
    // and the next.
    std::lock_guard lock(ValueFilesLock());
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return "the folder \"" + folder.string() + "\" is missing; the cycle was not recorded";
    }
    std::string report;
    for (const ValueFile& file : kValueFiles) {
        std::string what;
        const std::string failure = AppendValueFile(
            folder / file.fileName, ValueFileHeader(file.array), file.columns,
            buffers.Array(file.array), buffers.n, buffers.t0, buffers.dt, text, &what);
        // A failure does not end the loop: the remaining files still get the cycle, and the
        // messages are joined.
        if (!failure.empty()) {
            report += report.empty() ? failure : "; " + failure;
        }
        if (!what.empty() && mended != nullptr) {
            *mended += mended->empty() ? what : "; " + what;
        }
    }
    return report;
}

ValueRecorder::ValueRecorder(std::filesystem::path folder) : m_folder(std::move(folder)) {}

std::string ValueRecorder::CycleStart(int32_t n, double cycleStartTime, double stepLength) {
    std::string report = Append();
    // Freed before the new block is allocated, so two cycles are never in memory together.
    m_buffers.reset();
    m_buffers = std::make_unique<ValueBuffers>(n, cycleStartTime, stepLength);
    return report;
}

std::string ValueRecorder::Finish() {
    std::string report = Append();
    m_buffers.reset();
    return report;
}

std::string ValueRecorder::Append() {
    // An interrupted cycle also gives an empty report, but counts as neither written nor failed.
    if (m_buffers == nullptr || !m_buffers->complete) {
        return {};
    }
    std::string mended;
    std::string report = WriteValueFiles(*m_buffers, m_folder, m_text, &mended);
    // Taken only after the files are written, so Status never waits for the disk.
    std::lock_guard lock(m_statusMutex);
    if (!mended.empty()) {
        m_status.mends += 1;
        m_status.lastMend = std::move(mended);
    }
    if (report.empty()) {
        m_status.cyclesWritten += 1;
    } else {
        m_status.cyclesFailed += 1;
        m_status.lastError = report;
    }
    return report;
}

void ValueRecorder::CopyRow(const PatientModel& patient) {
    ValueBuffers& b = *m_buffers;
    const int32_t line = b.nextStep / b.s;
    const ModelState& state = patient.Model.State;
    std::copy(state.F.begin(), state.F.end(), b.Row(ValueArray::Flow, line));
    std::copy(state.P.begin(), state.P.end(), b.Row(ValueArray::Pressure, line));
    std::copy(state.V.begin(), state.V.end(), b.Row(ValueArray::Volume, line));
    const std::array<const CHeartChamber*, 4> chambers = {&patient.RA, &patient.RV, &patient.LA,
                                                          &patient.LV};
    CopyChamberValues(chambers, &ChamberState::INa, b.Row(ValueArray::INa, line));
    CopyChamberValues(chambers, &ChamberState::Is, b.Row(ValueArray::Is, line));
    CopyChamberValues(chambers, &ChamberState::IK, b.Row(ValueArray::IK, line));
    CopyChamberValues(chambers, &ChamberState::Ix, b.Row(ValueArray::Ix, line));
    CopyChamberValues(chambers, &ChamberState::Ist, b.Row(ValueArray::Ist, line));
    CopyChamberValues(chambers, &ChamberState::Vm, b.Row(ValueArray::Vm, line));
    CopyChamberValues(chambers, &ChamberState::CCa, b.Row(ValueArray::CCa, line));
    b.nextStep = line + 1 < b.lines ? (line + 1) * b.s : -1;
}

ValueFileStatus ValueRecorder::Status() const {
    std::lock_guard lock(m_statusMutex);
    return m_status;
}
