// The XML node helpers of TextHelpers.h, on their own: they need QtXml only,
// so the game-file readers' fuzz target builds them without the rest.
#include "core/TextHelpers.h"

#include <QDomElement>

namespace pennant {

QString GetXmlAttribute(const QDomNode &node, const QString &name, const QString &defaultValue)
{
    const QDomElement e = node.toElement();
    if (e.isNull() || !e.hasAttribute(name))
        return defaultValue;
    return e.attribute(name);
}

QDomNode FindXmlChild(const QDomNode &node, const QString &name)
{
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.nodeName() == name)
            return c;
    return {};
}

} // namespace pennant
