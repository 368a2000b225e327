#pragma once

#include "records/json_record.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace vorda {

// The access layer's failure: the ordered map {"message", "status", "uncertain"}.
// A failure of the HTTP client carries all three keys; a local failure (a conversion,
// a reader's type error) only "message" and "status" (500).
//
//   catch (const ErrorMap &failure) {
//       if (failure.status() == 409) ...
//       throw TextFailure("show-" + failure.messageText());
//   }
class ErrorMap : public std::exception {
public:
    // The fixed message when neither the server nor the transport said anything.
    static const QString kConnectionText;

    // `map` must be a JSON object holding "message" and "status". `trace` says where the
    // failure came from (for the error dialog's trace area); it must hold no secrets.
    // `messageFromReply`: the message is the server's own, not a text filled in here.
    explicit ErrorMap(records::Json map, QString trace = {}, bool messageFromReply = false);

    // {"message": message, "status": status}: a failure of our own side.
    static ErrorMap local(const QString &message, int status = 500, QString trace = {});

    const records::Json &map() const { return m_map; }
    // The "message" value as it came (usually a text, but the server may send anything).
    const records::Json &message() const;
    // "message" as text: a text as it is, anything else in its JSON form.
    QString messageText() const;
    // "status", absent when null (no reply came).
    std::optional<int> status() const;
    bool hasUncertainKey() const;
    // "uncertain"; false when the key is absent.
    bool uncertain() const;
    // Whether the server's reply carried the message (else it is the transport's cause or
    // a fixed text). Kept beside the map, which holds only its three keys.
    bool messageFromReply() const { return m_messageFromReply; }
    const QString &trace() const { return m_trace; }

    // The map's JSON text, e.g. {"message":"...","status":400,"uncertain":false}.
    const char *what() const noexcept override { return m_text.constData(); }

private:
    records::Json m_map;
    QString m_trace;
    QByteArray m_text;
    bool m_messageFromReply = false;
};

// The convention for sends: a failure is uncertain (the server may have acted) when it is
// not an error map, its "uncertain" is true, it has no status, or its status is 500 or more.
// An uncertain send is never repeated blindly.
bool isUncertainFailure(std::exception_ptr failure);
// A definite rejection: an error map with status 400 or 409.
bool isDefiniteRejection(std::exception_ptr failure);

} // namespace vorda
