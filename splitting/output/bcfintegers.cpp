/*
 * Looks in a VCF line's text for Integer values that BCF cannot hold. Both checks share one path:
 * only after the digit scan finds a long run do they split the columns into fields, ask the header
 * which tags are Integer and parse those tags' values. A tag the header does not declare, or
 * declares with another type, passes unchecked, as does a value that does not read as a number.
 */
#include "bcfintegers.h"

#include "vcfline.h"

#include <htslib/vcf.h>

#include <algorithm>

namespace {

bool holdsTenDigits(const char *begin, const char *end)
{
    int run = 0;
    for (const char *p = begin; p != end; ++p) {
        // Anything but a digit restarts the count, so "12345,67890" gets no further than 5.
        run = *p >= '0' && *p <= '9' ? run + 1 : 0;
        if (run == 10)
            return true;
    }
    return false;
}

const char *findOr(const char *begin, const char *end, char c)
{
    return std::find(begin, end, c);
}

// Each of a comma-separated list's values: "." and what is not a number are
// left to htslib.
bool valuesFit(const char *begin, const char *end)
{
    for (const char *value = begin; value < end;) {
        const char *const valueEnd = findOr(value, end, ',');
        bool read = false;
        const long long number = readNumberAsC(value, valueEnd, 10, read);
        if (read && (number < BCF_MIN_BT_INT32 || number > BCF_MAX_BT_INT32))
            return false;
        // After the last value this is end + 1, which is why the loop tests with < and not !=.
        value = valueEnd + 1;
    }
    return true;
}

} // namespace

bool BcfIntegerCheck::isInteger(int line, const char *nameBegin, const char *nameEnd)
{
    name.assign(nameBegin, nameEnd);
    // An unknown name gives a negative id, which must be ruled out before the id is used to look
    // up the type.
    const int id = bcf_hdr_id2int(header, BCF_DT_ID, name.c_str());
    return id >= 0 && bcf_hdr_idinfo_exists(header, line, id) && bcf_hdr_id2type(header, line, id) == BCF_HT_INT;
}

bool BcfIntegerCheck::infoFits(const char *info, const char *end)
{
    if (!holdsTenDigits(info, end))
        return true;
    for (const char *field = info; field < end;) {
        const char *const fieldEnd = findOr(field, end, ';');
        const char *const equals = findOr(field, fieldEnd, '=');
        if (equals != fieldEnd && isInteger(BCF_HL_INFO, field, equals) && !valuesFit(equals + 1, fieldEnd))
            return false;
        field = fieldEnd + 1;
    }
    return true;
}

bool BcfIntegerCheck::formatFits(const char *format, const char *formatEnd, const char *samples, const char *end)
{
    if (!holdsTenDigits(samples, end))
        return true;
    // Which of the FORMAT keys, by place, are Integers.
    integerKeys.clear();
    for (const char *key = format; key < formatEnd;) {
        const char *const keyEnd = findOr(key, formatEnd, ':');
        integerKeys.push_back(isInteger(BCF_HL_FMT, key, keyEnd));
        key = keyEnd + 1;
    }
    for (const char *sample = samples; sample < end;) {
        const char *const sampleEnd = findOr(sample, end, '\t');
        size_t place = 0;
        // Fields pair with keys by place; a sample may have fewer fields than FORMAT has keys, and
        // the keys left over are then not checked.
        for (const char *field = sample; field < sampleEnd && place < integerKeys.size(); ++place) {
            const char *const fieldEnd = findOr(field, sampleEnd, ':');
            if (integerKeys[place] && !valuesFit(field, fieldEnd))
                return false;
            field = fieldEnd + 1;
        }
        sample = sampleEnd + 1;
    }
    return true;
}
