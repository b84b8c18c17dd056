#include "main/lookup/RegistrableName.h"

#include "main/common/HostName.h"
#include "main/common/IdnName.h"
#include "main/lookup/ExtensionTable.h"

#include <QStringList>

#include <libpsl.h>

#include <memory>

namespace {

struct SuffixListFree {
    void operator()(psl_ctx_t *list) const { psl_free(list); }
};

// The newest list at hand: the system's publicsuffix data, else the copy built into
// libpsl. Loaded once; null only when neither exists.
const psl_ctx_t *suffixList() {
    static const std::unique_ptr<psl_ctx_t, SuffixListFree> latest(psl_latest(nullptr));
    return latest ? latest.get() : psl_builtin();
}

bool isIcannSuffix(const QString &extension, int extraType) {
    const psl_ctx_t *list = suffixList();
    if (!list)
        return false;
    const QByteArray utf8 = extension.toLower().toUtf8();
    return psl_is_public_suffix2(list, utf8.constData(), PSL_TYPE_ICANN | extraType) != 0;
}

// An extension a registrable domain sits directly below. The list's wildcard rule
// makes any unknown last label one, so a name under a new extension still has a
// registrable level.
bool isExtension(const QString &extension, const ExtensionTable &table) {
    return table.Contains(extension) || isIcannSuffix(extension, 0);
}

QString labelsFrom(const QStringList &labels, qsizetype first) {
    return labels.mid(first).join(QLatin1Char('.'));
}

} // namespace

bool IsKnownExtension(const QString &extension, const ExtensionTable &table) {
    return table.Contains(extension) || isIcannSuffix(extension, PSL_TYPE_NO_STAR_RULE);
}

QString NameToAsk(const QString &name, const ExtensionTable &table) {
    const QString written = WithAsciiFullStops(name);
    // A name no host name can be ("x.de@evil.test", "a..de", a line break) is left as
    // written, to be refused with its reason: its labels are not labels of a domain.
    if (const NameCheck check = CheckDomainName(written);
        !check.Ok() && check.fault != NameFault::NoExtension)
        return name;
    QStringList labels = written.split(QLatin1Char('.'));
    bool changed = false;
    if (labels.size() > 1 && labels.first().compare(QLatin1String("www"), Qt::CaseInsensitive) == 0 &&
        !IsKnownExtension(labelsFrom(labels, 1), table)) {
        labels.removeFirst();
        changed = true;
    }
    // The longest extension the name ends with; the registrable domain is it and the
    // label before it.
    for (qsizetype first = 0; first < labels.size(); ++first) {
        if (!isExtension(labelsFrom(labels, first), table))
            continue;
        if (first > 1) {
            labels = labels.mid(first - 1);
            changed = true;
        }
        break;
    }
    return changed ? labels.join(QLatin1Char('.')) : name;
}
