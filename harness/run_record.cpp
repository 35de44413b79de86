/*
 * Turns what the plug-in kept of one run into the three texts it writes: a JSON record, a CSV of
 * per-frame times and an SVG plot of them. runJson, frameCsv and frameSvg each read only the
 * RunRecord and return their text. The JSON takes the CSV and SVG names as arguments so the record
 * points at its companions. Two helpers derive the driver part of an OpenGL version text and a
 * file-name form of a benchmark name. Numbers that are not finite reach the JSON as null.
 */
#include "harness/run_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace harness {

std::string glDriverOf(const std::string& glVersion)
{
    // Skips the version number up to its first blank, then any further blanks. A text without a
    // blank, such as "4.5", or with only blanks after the version, has no driver.
    size_t at = glVersion.find(' ');
    if (at == std::string::npos)
        return {};
    at = glVersion.find_first_not_of(' ', at);
    // A parenthesised profile is skipped up to its ")" and the blanks after it, so "4.5 (Core
    // Profile) Mesa 22.3.6" resumes at "Mesa 22.3.6". Without the ")", as in "4.5 (Core Profile",
    // the driver is empty; "4.6.0 NVIDIA 535.104.05" keeps all after the first blank.
    if (at != std::string::npos && glVersion[at] == '(') { // "(Core Profile)"
        const size_t close = glVersion.find(')', at);
        at = close == std::string::npos ? std::string::npos : glVersion.find_first_not_of(' ', close + 1);
    }
    return at == std::string::npos ? std::string() : glVersion.substr(at);
}

std::string fileNameOf(const std::string& benchmark)
{
    std::string name;
    for (char c : benchmark) {
        // Works byte by byte, so each byte of a non-ASCII character becomes its own '_'.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    // Only an empty input is empty here; a name made only of replaced bytes stays as underscores.
    return name.empty() ? "benchmark" : name;
}

namespace {

// Numbers that JSON can hold: a rate of a run without frames is null, not NaN.
nlohmann::json number(double value)
{
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

std::string format(const char* pattern, double value)
{
    char text[64];
    // snprintf cuts output longer than 63 characters; each pattern here formats one double.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A step of 1, 2 or 5 times a power of ten that divides `range` into at most about `count` parts.
double niceStep(double range, int count)
{
    // A range of zero or less gives 1 instead of taking the log of zero. Example: 550 ms in 6
    // parts is 91.7 raw with power 10, and the first multiple reaching it is 10 × 10 = 100.
    if (range <= 0.0)
        return 1.0;
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

} // namespace

std::string runJson(const RunRecord& r, const std::string& csvName, const std::string& svgName)
{
    // ordered_json keeps keys in insertion order, so the file lists them as written here. A
    // settings key given twice keeps its first position with the later value.
    nlohmann::ordered_json j;
    j["program"] = "Quivertide Benchmark";
    j["program_version"] = r.programVersion;
    j["date"] = r.date;
    j["benchmark"] = r.benchmark;
    j["run"] = r.run;
    j["repeats"] = r.repeats;
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    for (const auto& [key, value] : r.settings)
        settings[key] = value;
    j["settings"] = settings;
    j["render_size"] = {{"width", r.renderWidth}, {"height", r.renderHeight}};
    j["processor"] = r.processor;
    j["opengl"] = {{"renderer", r.glRenderer}, {"version", r.glVersion}, {"driver", glDriverOf(r.glVersion)},
                   {"vendor", r.glVendor}};
    // A failed run gets only the reason, without rates, statistics or companion file names.
    if (r.failed) {
        j["failed"] = r.failure;
    } else {
        // avg_fps is the program's own figure from nominal time; measured_fps is the rate by the
        // plug-in's clock.
        j["avg_fps"] = number(r.avgFps);
        j["frames"] = r.stats.frames;
        j["seconds"] = number(r.stats.seconds);
        j["nominal_frames"] = number(r.nominalFrames);
        j["measured_fps"] = number(r.stats.averageFps);
        j["frame_time_ms"] = {{"median", number(r.stats.medianMs)}, {"p95", number(r.stats.p95Ms)},
                              {"p99", number(r.stats.p99Ms)}};
        j["one_percent_low_fps"] = number(r.stats.onePercentLowFps);
        j["frame_times_csv"] = csvName;
        j["frame_times_svg"] = svgName;
    }
    // Present only when the record carries statistics over the benchmark's runs so far.
    if (r.hasRepeatStatistics) {
        j["avg_fps_over_runs"] = {{"runs", r.repeatStats.runs},
                                  {"mean", number(r.repeatStats.mean)},
                                  {"standard_deviation", number(r.repeatStats.standardDeviation)},
                                  {"coefficient_of_variation", number(r.repeatStats.coefficientOfVariation)}};
    }
    // Indented by two, with a newline so the file ends in one.
    return j.dump(2) + "\n";
}

std::string frameCsv(const RunRecord& r)
{
    // One line per frame follows this header, so n frames give n + 1 lines.
    std::string out = "frame,frame_time_ms,elapsed_ms,nominal_frames\n";
    double elapsed = 0.0;
    char line[128];
    for (size_t i = 0; i < r.frameMs.size(); ++i) {
        elapsed += r.frameMs[i];
        // A frame without a nominal step, when nominalDelta is shorter than frameMs, is written
        // with 0. The 41st frame after 40 frames of 20 ms, taking 500 ms with step 15, gives
        // "41,500.0000,1300.0000,15.0000".
        const double nominal = i < r.nominalDelta.size() ? r.nominalDelta[i] : 0.0;
        std::snprintf(line, sizeof line, "%zu,%.4f,%.4f,%.4f\n", i + 1, r.frameMs[i], elapsed, nominal);
        out += line;
    }
    return out;
}

std::string frameSvg(const RunRecord& r)
{
    // A 960 by 480 canvas with margins for axis labels and 150 on the right for percentile labels,
    // leaving a plot of 740 by 370.
    constexpr double kWidth = 960, kHeight = 480, kLeft = 70, kRight = 150, kTop = 50, kBottom = 60;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    double totalMs = 0.0, maxMs = 0.0;
    for (double ms : r.frameMs) {
        totalMs += ms;
        maxMs = std::max(maxMs, ms);
    }
    // At least 1 ms of run and 1 ms of frame time, so an empty or all-zero run never divides by
    // zero below.
    const double seconds = std::max(totalMs / 1000.0, 1e-3);
    // Headroom of 10% above the slowest frame, rounded up to a whole step: a slowest frame of 500
    // ms gives 550, a step of 100 and a top of 600.
    const double yStep = niceStep(std::max(maxMs, 1.0) * 1.1, 6);
    const double yMax = std::ceil(std::max(maxMs, 1.0) * 1.1 / yStep) * yStep;
    // 2.48 s in 8 parts is 0.31 raw, so the step is 0.5. Ticks run from 0 to 2.0 with one decimal,
    // because the step is below 1.
    const double xStep = niceStep(seconds, 8);
    auto x = [&](double s) { return kLeft + s / seconds * plotW; };
    // SVG y grows downwards, so longer times sit higher, and times above yMax are held at the top
    // edge. With yMax 600, 20 ms lands at 50 + 370 − 20 / 600 × 370 ≈ 407.7.
    auto y = [&](double ms) { return kTop + plotH - std::min(ms, yMax) / yMax * plotH; };

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"480\" viewBox=\"0 0 960 480\" "
           "font-family=\"sans-serif\" font-size=\"12\">\n";
    out += "<rect width=\"960\" height=\"480\" fill=\"white\"/>\n";
    out += "<text x=\"" + format("%.0f", kLeft) + "\" y=\"28\" font-size=\"16\">" +
           escapeXml("Frame times of " + r.benchmark + ", run " + std::to_string(r.run) + " of " +
                     std::to_string(r.repeats)) +
           format(" (%.1f FPS average)", r.stats.averageFps) + "</text>\n";
    // Grid and axes.
    for (double v = 0.0; v <= yMax + 1e-9; v += yStep) {
        // Each step draws a light grid line and its label on the left. The loop's 1e-9 allowance
        // keeps the line at yMax when summed steps overshoot it slightly.
        out += "<line x1=\"" + format("%.1f", kLeft) + "\" x2=\"" + format("%.1f", kLeft + plotW) + "\" y1=\"" +
               format("%.1f", y(v)) + "\" y2=\"" + format("%.1f", y(v)) + "\" stroke=\"#e0e0e0\"/>\n";
        out += "<text x=\"" + format("%.1f", kLeft - 6) + "\" y=\"" + format("%.1f", y(v) + 4) +
               "\" text-anchor=\"end\">" + format(yStep < 1.0 ? "%.1f" : "%.0f", v) + "</text>\n";
    }
    // A tick below the plot at each time step; the same allowance keeps a tick that falls right at
    // the end of the run.
    for (double s = 0.0; s <= seconds + 1e-9; s += xStep) {
        out += "<line x1=\"" + format("%.1f", x(s)) + "\" x2=\"" + format("%.1f", x(s)) + "\" y1=\"" +
               format("%.1f", kTop + plotH) + "\" y2=\"" + format("%.1f", kTop + plotH + 5) + "\" stroke=\"#404040\"/>\n";
        out += "<text x=\"" + format("%.1f", x(s)) + "\" y=\"" + format("%.1f", kTop + plotH + 20) +
               "\" text-anchor=\"middle\">" + format(xStep < 1.0 ? "%.1f" : "%.0f", s) + "</text>\n";
    }
    out += "<rect x=\"" + format("%.1f", kLeft) + "\" y=\"" + format("%.1f", kTop) + "\" width=\"" + format("%.1f", plotW) +
           "\" height=\"" + format("%.1f", plotH) + "\" fill=\"none\" stroke=\"#404040\"/>\n";
    out += "<text x=\"" + format("%.1f", kLeft + plotW / 2) + "\" y=\"" + format("%.1f", kHeight - 15) +
           "\" text-anchor=\"middle\">time into the measurement (s)</text>\n";
    out += "<text transform=\"translate(18 " + format("%.1f", kTop + plotH / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">frame time (ms)</text>\n";
    // The frames.
    out += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1\" points=\"";
    // Each point sits at the time its frame ended, at the height of that frame's time; an empty
    // run gives a polyline without points.
    double elapsed = 0.0;
    for (double ms : r.frameMs) {
        elapsed += ms;
        out += format("%.1f,", x(elapsed / 1000.0)) + format("%.1f ", y(ms));
    }
    out += "\"/>\n";
    // The percentiles, labelled at the right.
    struct Mark {
        const char* label;
        double ms;
        const char* colour;
    } marks[] = {{"median", r.stats.medianMs, "#2a9d3a"}, {"95th", r.stats.p95Ms, "#e08a00"}, {"99th", r.stats.p99Ms, "#d0302a"}};
    double lastLabelY = 1e9; // labels climb so that close percentiles stay readable
    for (const Mark& m : marks) {
        const double at = y(m.ms);
        out += "<line x1=\"" + format("%.1f", kLeft) + "\" x2=\"" + format("%.1f", kLeft + plotW) + "\" y1=\"" +
               format("%.1f", at) + "\" y2=\"" + format("%.1f", at) + "\" stroke=\"" + m.colour +
               "\" stroke-dasharray=\"6 4\"/>\n";
        // Each label sits by its line unless that is within 14 of the previous label, in which
        // case it goes 14 above that label. Three marks all at 20 ms, with the line at ≈ 407.7,
        // get labels at 411.7, 397.7 and 383.7.
        const double labelY = std::min(at + 4, lastLabelY - 14);
        lastLabelY = labelY;
        out += "<text x=\"" + format("%.1f", kLeft + plotW + 8) + "\" y=\"" + format("%.1f", labelY) + "\" fill=\"" +
               m.colour + "\">" + m.label + format(" %.2f ms", m.ms) + "</text>\n";
    }
    out += "</svg>\n";
    return out;
}

} // namespace harness
