// The PDF page import engine: reading a page with qpdf and following its content operators.
// This file includes qpdf and nothing of the program but the engine's header, so that it can be
// compiled as C++17, which qpdf's headers are written for.
// qpdf's own smart pointers are std::shared_ptr throughout.
#define POINTERHOLDER_TRANSITION 4
#include "exchange/PdfImport.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <set>

namespace vumo {

namespace {

// Form XObjects inside Form XObjects: deeper nesting is passed over (it only comes from loops).
constexpr int kFormDepth = 16;
// Forms that name forms many times over multiply their work: a page stops after this many
// content objects (a page of 100,000 paths has about a million).
constexpr int64_t kObjectBudget = 20'000'000;

struct TMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This matrix applied after m: the product m x this.
    TMatrix After(const TMatrix& m) const {
        return {m.a * a + m.b * c, m.a * b + m.b * d,     m.c * a + m.d * c,
                m.c * b + m.d * d, m.e * a + m.f * c + e, m.e * b + m.f * d + f};
    }
};

struct TGraphicsState {
    TMatrix Ctm;
    uint32_t FillRgb = 0, StrokeRgb = 0;
};

uint32_t Rgb(double r, double g, double b) {
    auto byte = [](double v) {
        return static_cast<uint32_t>(
            std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 255));
    };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// The content operators of one page, followed in one state; Form XObjects run inside it.
class TPageContent {
  public:
    explicit TPageContent(TPdfPageImport& out) : out_(out) { stack_[0] = TGraphicsState{}; }

    void Run(QPDFPageObjectHelper& page) {
        Callbacks cb(*this, page.getAttribute("/Resources", false));
        page.parseContents(&cb);
    }

  private:
    class Callbacks : public QPDFObjectHandle::ParserCallbacks {
      public:
        Callbacks(TPageContent& owner, QPDFObjectHandle resources)
            : owner_(owner), resources_(resources) {}
        void handleObject(QPDFObjectHandle obj) override {
            if (++owner_.objects_ > kObjectBudget) {
                owner_.out_.Cut = true;
                terminateParsing();
            }
            if (!obj.isOperator()) {
                operands_.push_back(obj);
                return;
            }
            owner_.Operator(obj.getOperatorValue(), operands_, resources_);
            operands_.clear();
        }
        void handleEOF() override {}

      private:
        TPageContent& owner_;
        QPDFObjectHandle resources_;
        std::vector<QPDFObjectHandle> operands_;
    };

    // The last n operands as numbers; false when there are fewer or one is no number.
    static bool Numbers(const std::vector<QPDFObjectHandle>& ops, size_t n, double* v) {
        if (ops.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            QPDFObjectHandle o = ops[ops.size() - n + i];
            if (!o.isNumber()) return false;
            v[i] = o.getNumericValue();
            if (!std::isfinite(v[i])) return false;
        }
        return true;
    }

    TGraphicsState& State() { return stack_[static_cast<size_t>(depth_)]; }

    void Operator(const std::string& op, const std::vector<QPDFObjectHandle>& ops,
                  QPDFObjectHandle& resources) {
        double v[6];
        if (op == "m") {
            if (Numbers(ops, 2, v)) MoveTo(v[0], v[1]);
        } else if (op == "l") {
            if (Numbers(ops, 2, v)) LineTo(v[0], v[1]);
        } else if (op == "c") {
            if (Numbers(ops, 6, v)) Curve(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (op == "v") {
            if (Numbers(ops, 4, v)) Curve(curX_, curY_, v[0], v[1], v[2], v[3]);
        } else if (op == "y") {
            if (Numbers(ops, 4, v)) Curve(v[0], v[1], v[2], v[3], v[2], v[3]);
        } else if (op == "h") {
            ClosePath();
        } else if (op == "re") {
            if (Numbers(ops, 4, v)) Rectangle(v[0], v[1], v[2], v[3]);
        } else if (op == "S") {
            Paint(false, true, false);
        } else if (op == "s") {
            // Closes its last subpath, as h does, and strokes.
            ClosePath();
            Paint(false, true, false);
        } else if (op == "f" || op == "F" || op == "f*") {
            Paint(true, false, true);
        } else if (op == "B" || op == "B*" || op == "b" || op == "b*") {
            Paint(true, true, true);
        } else if (op == "n") {
            // A path that only clips, or is ended without painting, is no drawing.
            path_.clear();
        } else if (op == "W" || op == "W*") {
            // The clip takes effect at the painting operator that follows.
        } else if (op == "cm") {
            if (Numbers(ops, 6, v))
                State().Ctm = State().Ctm.After({v[0], v[1], v[2], v[3], v[4], v[5]});
        } else if (op == "q") {
            Save();
        } else if (op == "Q") {
            Restore();
        } else if (op == "g" || op == "G" || op == "rg" || op == "RG" || op == "k" || op == "K" ||
                   op == "sc" || op == "SC" || op == "scn" || op == "SCN") {
            Colour(op, ops);
        } else if (op == "cs" || op == "CS") {
            (op == "cs" ? State().FillRgb : State().StrokeRgb) = 0;
        } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
            out_.HasText = true;
        } else if (op == "Do") {
            QPDFObjectHandle name = ops.empty() ? QPDFObjectHandle::newNull() : ops.back();
            if (name.isName()) Form(name.getName(), resources);
        }
    }

    void Colour(const std::string& op, const std::vector<QPDFObjectHandle>& ops) {
        const bool stroke = std::isupper(static_cast<unsigned char>(op[0])) != 0;
        uint32_t& target = stroke ? State().StrokeRgb : State().FillRgb;
        // The numbers before the operator (a pattern name after them is passed over).
        std::vector<double> n;
        for (const QPDFObjectHandle& o : ops)
            if (QPDFObjectHandle(o).isNumber()) n.push_back(QPDFObjectHandle(o).getNumericValue());
        if (n.size() == 1)
            target = Rgb(n[0], n[0], n[0]);
        else if (n.size() == 3)
            target = Rgb(n[0], n[1], n[2]);
        else if (n.size() == 4)
            target = Rgb((1 - n[0]) * (1 - n[3]), (1 - n[1]) * (1 - n[3]), (1 - n[2]) * (1 - n[3]));
    }

    void Save() {
        if (depth_ >= kPdfStateDepth) {
            ++out_.StateOverflows;
            return;
        }
        stack_[static_cast<size_t>(depth_ + 1)] = stack_[static_cast<size_t>(depth_)];
        ++depth_;
    }
    void Restore() {
        if (depth_ <= 0) {
            ++out_.StateUnderflows;
            return;
        }
        --depth_;
    }

    // A Form XObject: its matrix on top of the current one, its own resources (else the
    // caller's), inside a saved state.
    void Form(const std::string& name, QPDFObjectHandle& resources) {
        if (!resources.isDictionary()) return;
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        if (!xobjects.isDictionary()) return;
        QPDFObjectHandle form = xobjects.getKey(name);
        if (!form.isStream()) return;
        QPDFObjectHandle dict = form.getDict();
        if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) return;
        const QPDFObjGen id = form.getObjGen();
        if (forms_.size() >= kFormDepth || forms_.count(id) != 0) return;
        forms_.insert(id);
        const int depth = depth_;
        FlushPending();
        Save();
        QPDFObjectHandle m = dict.getKey("/Matrix");
        if (m.isArray() && m.getArrayNItems() == 6) {
            double v[6];
            bool numbers = true;
            for (int i = 0; i < 6; ++i) {
                QPDFObjectHandle item = m.getArrayItem(i);
                numbers = numbers && item.isNumber();
                v[i] = numbers ? item.getNumericValue() : 0;
                numbers = numbers && std::isfinite(v[i]);
            }
            if (numbers) State().Ctm = State().Ctm.After({v[0], v[1], v[2], v[3], v[4], v[5]});
        }
        QPDFObjectHandle own = dict.getKey("/Resources");
        Callbacks cb(*this, own.isDictionary() ? own : resources);
        QPDFObjectHandle::parseContentStream(form, &cb);
        // A form leaves the state as it found it, whatever it saved and restored.
        path_.clear();
        depth_ = depth;
        forms_.erase(id);
    }

    void FlushPending() { path_.clear(); }

    // ---- Path construction ---------------------------------------------------------------
    void Add(uint16_t op, double x, double y) {
        const TMatrix& m = State().Ctm;
        const double px = (m.a * x + m.c * y + m.e) * kPdfImportScale;
        const double py = (m.b * x + m.d * y + m.f) * kPdfImportScale;
        const float fx = static_cast<float>(px), fy = static_cast<float>(py);
        if (!std::isfinite(fx) || !std::isfinite(fy)) {
            bad_ = true;
            return;
        }
        path_.push_back({op, fx, fy, 0});
    }

    void MoveTo(double x, double y) {
        Add(PdfMove, x, y);
        curX_ = startX_ = x;
        curY_ = startY_ = y;
        open_ = true;
    }
    void LineTo(double x, double y) {
        if (!open_) {
            MoveTo(x, y);
            return;
        }
        Add(PdfLine, x, y);
        curX_ = x, curY_ = y;
    }
    // Flattened into 10 lines; the start point itself is not added again.
    void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
        if (!open_) MoveTo(curX_, curY_);
        const double x0 = curX_, y0 = curY_;
        for (int i = 1; i <= kPdfSplineResolution; ++i) {
            const double t = static_cast<double>(i) / kPdfSplineResolution, u = 1 - t;
            const double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
            Add(PdfLine, b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3,
                b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3);
        }
        curX_ = x3, curY_ = y3;
    }
    void ClosePath() {
        if (!open_) return;
        if (curX_ != startX_ || curY_ != startY_) Add(PdfLine, startX_, startY_);
        curX_ = startX_, curY_ = startY_;
    }
    // A rectangle is a closed subpath of its own, starting at its corner.
    void Rectangle(double x, double y, double w, double h) {
        MoveTo(x, y);
        Add(PdfLine, x + w, y);
        Add(PdfLine, x + w, y + h);
        Add(PdfLine, x, y + h);
        Add(PdfLine, x, y);
    }

    // A painting operator: the path becomes drawing. A filled path has every subpath closed, as
    // filling closes them.
    void Paint(bool fill, bool stroke, bool close) {
        if (close) {
            std::vector<TPdfPathRecord> closed;
            closed.reserve(path_.size() * 2);
            size_t start = 0;
            for (size_t i = 0; i <= path_.size(); ++i) {
                if (i == path_.size() || (path_[i].Op == PdfMove && i > start)) {
                    if (i > start) {
                        const TPdfPathRecord& first = path_[start];
                        const TPdfPathRecord& last = path_[i - 1];
                        if (i - start > 1 && (first.X != last.X || first.Y != last.Y))
                            closed.push_back({PdfLine, first.X, first.Y, 0});
                    }
                    start = i;
                }
                if (i < path_.size()) closed.push_back(path_[i]);
            }
            path_.swap(closed);
        }
        // The page's white paper is no contour.
        if (fill && !stroke && State().FillRgb == 0xFFFFFF && CoversPage()) path_.clear();
        for (const TPdfPathRecord& r : path_) {
            out_.Records.push_back(r);
            const float x = r.X, y = r.Y; // packed: read out before comparing
            out_.MinX = std::min(out_.MinX, x);
            out_.MinY = std::min(out_.MinY, y);
            out_.MaxX = std::max(out_.MaxX, x);
            out_.MaxY = std::max(out_.MaxY, y);
        }
        path_.clear();
        open_ = false;
    }

    // The path is one rectangle, upright on the page, that covers the whole page box: filled in
    // white it is the paper that writers such as cairo paint first, not a contour of the drawing
    // (the page picture keeps it).
    bool CoversPage() const {
        if (path_.size() < 4 || path_.size() > 6) return false;
        constexpr float kNear = 0.01f; // millimetres
        const auto near = [](float a, float b) { return std::fabs(a - b) <= kNear; };
        float x1 = path_[0].X, x2 = x1, y1 = path_[0].Y, y2 = y1;
        for (size_t i = 1; i < path_.size(); ++i) {
            const float x = path_[i].X, y = path_[i].Y; // packed: read out before comparing
            const float px = path_[i - 1].X, py = path_[i - 1].Y;
            // One subpath whose edges all run along the page's axes.
            if (path_[i].Op == PdfMove || !(near(x, px) || near(y, py))) return false;
            x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        }
        for (const TPdfPathRecord& r : path_) {
            const float x = r.X, y = r.Y;
            if (!(near(x, x1) || near(x, x2)) || !(near(y, y1) || near(y, y2))) return false;
        }
        // It reaches every edge of the page (within half a point: writers round the page size
        // up to whole points).
        const float slack = 0.5f * kPdfImportScale;
        return x1 <= out_.BoxX1 + slack && y1 <= out_.BoxY1 + slack && x2 >= out_.BoxX2 - slack &&
               y2 >= out_.BoxY2 - slack;
    }

    TPdfPageImport& out_;
    std::array<TGraphicsState, kPdfStateDepth + 1> stack_{};
    int depth_ = 0;
    double curX_ = 0, curY_ = 0, startX_ = 0, startY_ = 0;
    bool open_ = false, bad_ = false;
    std::vector<TPdfPathRecord> path_; // the path being built
    std::set<QPDFObjGen> forms_;       // the forms being run
    int64_t objects_ = 0;              // content objects read on this page
};

// A document information text as the log shows it (PDF text strings decoded to UTF-8).
std::string InfoText(QPDFObjectHandle info, const char* key) {
    if (!info.isDictionary()) return {};
    QPDFObjectHandle v = info.getKey(key);
    return v.isString() ? v.getUTF8Value() : std::string();
}

void ReadDocument(QPDF& pdf, int requested, TPdfPageImport& out) {
    const std::string version = pdf.getPDFVersion();
    if (!version.empty()) out.Log += "pdf version: PDF-" + version + "\r\n";
    if (pdf.isEncrypted()) {
        out.Result = PdfEncrypted;
        return;
    }
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    out.PageCount = static_cast<int>(pages.size());
    if (pages.empty()) {
        out.Result = PdfNoPage;
        out.PageCount = 1;
        return;
    }
    out.Page = requested >= 1 && requested <= out.PageCount ? requested : 1;
    QPDFPageObjectHelper& page = pages[static_cast<size_t>(out.Page - 1)];
    QPDFObjectHandle::Rectangle box = page.getCropBox(false, false).getArrayAsRectangle();
    if (box.urx - box.llx <= 0 || box.ury - box.lly <= 0)
        box = page.getMediaBox(false).getArrayAsRectangle();
    out.BoxX1 = static_cast<float>(std::min(box.llx, box.urx) * kPdfImportScale);
    out.BoxY1 = static_cast<float>(std::min(box.lly, box.ury) * kPdfImportScale);
    out.BoxX2 = static_cast<float>(std::max(box.llx, box.urx) * kPdfImportScale);
    out.BoxY2 = static_cast<float>(std::max(box.lly, box.ury) * kPdfImportScale);
    out.Log += "pdf width: " + PdfMillimetres(out.BoxX2 - out.BoxX1) + "mm\r\n";
    out.Log += "pdf height: " + PdfMillimetres(out.BoxY2 - out.BoxY1) + "mm\r\n";
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    const std::pair<const char*, const char*> labels[] = {
        {"Author: ", "/Author"},   {"Creator: ", "/Creator"}, {"Producer: ", "/Producer"},
        {"Subject: ", "/Subject"}, {"Title: ", "/Title"},     {"Company: ", "/Company"}};
    for (const auto& [label, key] : labels) {
        const std::string text = InfoText(info, key);
        if (!text.empty()) out.Log += label + text + "\r\n";
    }
    TPageContent(out).Run(page);
    if (out.HasText) out.Log += "Texts are not imported!\r\n";
    if (out.Cut)
        out.Log += "The page holds too much: read up to " + std::to_string(kObjectBudget) +
                   " objects.\r\n";
}

} // namespace

void ReadPdfPage(std::string_view bytes, int page, TPdfPageImport& out) {
    out = TPdfPageImport{};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("PDF", bytes.data(), bytes.size());
        ReadDocument(pdf, page, out);
        if (out.Result == PdfDone && pdf.anyWarnings()) {
            out.Result = PdfDamaged;
            const std::vector<QPDFExc> warnings = pdf.getWarnings();
            if (!warnings.empty()) out.Problem = warnings.front().what();
        }
    } catch (const std::exception& e) {
        out.Result = PdfDamaged;
        out.Problem = e.what();
    }
    if (out.Result != PdfDone) {
        // Nothing of a file that cannot be trusted is imported.
        out.Records.clear();
        out.MinX = out.MinY = 100000;
        out.MaxX = out.MaxY = -100000;
    }
    if (out.StateOverflows > 0)
        out.Log += "Graphics state max. \x81"
                   "berschritten!\r\n";
    if (out.StateUnderflows > 0) out.Log += "Graphics state min. unterschritten!\r\n";
    if (!out.Problem.empty()) out.Log += out.Problem + "\r\n";
}

} // namespace vumo
