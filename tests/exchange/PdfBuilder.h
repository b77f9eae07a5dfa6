// A small PDF written by hand for the tests and benchmarks of the PDF import: pages of 200 x 200
// points with content streams as given (uncompressed), Form XObjects that the pages name /F1,
// /F2 ..., a correct cross-reference table.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vumo::test {

struct TPdfForm {
    std::string Content;
    std::string Matrix = "1 0 0 1 0 0";
    bool NamesItself = false; // its resources name the form itself as /F1 (a loop)
};

inline std::string BuildPdf(const std::vector<std::string>& pages,
                            const std::vector<TPdfForm>& forms = {}) {
    std::vector<std::string> objects; // object n at index n - 1
    const size_t pageCount = pages.size();
    // 1 catalog, 2 page tree, then per page: page, content; then the forms.
    const size_t firstForm = 3 + 2 * pageCount;
    std::string xobjects;
    for (size_t f = 0; f < forms.size(); ++f)
        xobjects += "/F" + std::to_string(f + 1) + " " + std::to_string(firstForm + f) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t p = 0; p < pageCount; ++p) kids += std::to_string(3 + 2 * p) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) +
                      " >>");
    for (size_t p = 0; p < pageCount; ++p) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                          std::to_string(4 + 2 * p) + " 0 R /Resources << /XObject << " + xobjects +
                          ">> >> >>");
        objects.push_back("<< /Length " + std::to_string(pages[p].size()) + " >>\nstream\n" +
                          pages[p] + "\nendstream");
    }
    for (size_t f = 0; f < forms.size(); ++f) {
        const std::string self =
            forms[f].NamesItself
                ? "/Resources << /XObject << /F1 " + std::to_string(firstForm + f) + " 0 R >> >> "
                : "";
        objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Matrix [" +
                          forms[f].Matrix + "] " + self + "/Length " +
                          std::to_string(forms[f].Content.size()) + " >>\nstream\n" +
                          forms[f].Content + "\nendstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace vumo::test
