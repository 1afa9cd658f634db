#ifndef BCFINTEGERS_H
#define BCFINTEGERS_H

#include <string>
#include <vector>

struct bcf_hdr_t;

// Whether a line's Integer values fit BCF's 32 bits, whose eight least values
// stand for "missing" and "end of vector": htslib writes a value outside
// -2147483640..2147483647 as missing. Each check first looks for a run of ten
// digits, the fewest such a value has, so a line without one costs a scan.
class BcfIntegerCheck
{
public:
    explicit BcfIntegerCheck(const bcf_hdr_t *header) : header(header) {}

    // info: the INFO column, `key=value,value;flag;...`.
    bool infoFits(const char *info, const char *end);
    // format: the FORMAT column; samples: the samples' fields, each after a tab.
    bool formatFits(const char *format, const char *formatEnd, const char *samples, const char *end);

private:
    bool isInteger(int line, const char *name, const char *nameEnd);

    const bcf_hdr_t *header;
    std::string name;            // a tag's name, ended by a NUL for htslib
    std::vector<char> integerKeys;  // by place in FORMAT: whether an Integer
};

#endif // BCFINTEGERS_H
