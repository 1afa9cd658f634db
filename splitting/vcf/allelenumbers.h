#ifndef ALLELENUMBERS_H
#define ALLELENUMBERS_H

#include <QByteArray>

#include <cstddef>
#include <vector>

// What the header's ##INFO and ##FORMAT lines say of the tags that hold a
// value per ALT allele (Number=A), per allele (R) or per genotype (G).
class AlleleNumbers
{
public:
    enum class Per : unsigned char { Nothing, Alt, Allele, Genotype };
    struct Tag
    {
        Per per = Per::Nothing;
        bool text = false;  // String or Character, whose missing values bcftools treats apart
    };

    explicit AlleleNumbers(const QByteArray &headerBlock);

    Tag info(const char *key, size_t size) const { return find(infoTags, key, size); }
    Tag format(const char *key, size_t size) const { return find(formatTags, key, size); }

private:
    struct Named
    {
        QByteArray name;
        Tag tag;
    };
    static Tag find(const std::vector<Named> &tags, const char *key, size_t size);

    std::vector<Named> infoTags;
    std::vector<Named> formatTags;
};

#endif // ALLELENUMBERS_H
