#include "fakes/fake_back_office.h"

#include <QFile>

namespace vorda::fakes {

namespace {

// The picture file a source serves for a GUID: state "imagens" lists, per source ("v2",
// "base64", "static"), GUID to a file of tests/fakes/data/imagens.
std::optional<QByteArray> imageFor(const FakeBackOffice &office, const char *source, const QString &guid)
{
    const Json &images = office.state().value("imagens", Json::object());
    const Json &served = images.value(source, Json::object());
    const auto found = served.find(guid.toStdString());
    if (found == served.end() || !found->is_string())
        return std::nullopt;
    QFile file(QStringLiteral(":/fakes/data/imagens/") + QString::fromStdString(found->get<std::string>()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

FakeReply jpeg(const QByteArray &bytes)
{
    return FakeReply{200, bytes, "image/jpeg"};
}

FakeReply notFound()
{
    return FakeReply::json(404, Json{{"message", "Imagem não encontrada"}});
}

} // namespace

// Product pictures: the image service, the older Base64 request (behind the bearer token)
// and the static folder of JPEG files.
void registerImageRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/v2/imagens/<conta>/produto/<guid>"),
                    [&office](const FakeRequest &request) {
                        const auto bytes = imageFor(office, "v2", request.params.value(QStringLiteral("guid")));
                        return bytes ? jpeg(*bytes) : notFound();
                    });
    office.addRoute("GET", QStringLiteral("/sistema/imagem/buscaImagem"), [&office](const FakeRequest &request) {
        if (!request.header("Authorization").startsWith("Bearer "))
            return FakeReply::json(401, Json{{"message", "Token ausente ou inválido"}});
        const QStringList guids = request.queryValues(QStringLiteral("Guid"));
        const auto bytes = guids.isEmpty() ? std::nullopt : imageFor(office, "base64", guids.first());
        return FakeReply::data(bytes ? Json(bytes->toBase64().toStdString()) : Json());
    });
    office.addRoute("GET", QStringLiteral("/Imagens/Produto/<file>"), [&office](const FakeRequest &request) {
        QString file = request.params.value(QStringLiteral("file"));
        if (!file.endsWith(QLatin1String(".jpg")))
            return notFound();
        file.chop(4);
        const auto bytes = imageFor(office, "static", file);
        return bytes ? jpeg(*bytes) : notFound();
    });
}

} // namespace vorda::fakes
