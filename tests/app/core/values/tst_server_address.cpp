/*
 * Checks how a typed server address becomes host, port and https switch, which of those are
 * accepted, and how a saved base address is read back. The parse table follows one path:
 * ServerAddress::parse splits the text, baseUrl joins the parts, and the two validators judge host
 * and port separately. Splitting does not refuse bad input, it carries it on for the validators to
 * reject. Rows that pass both validators must also survive fromBaseUrl, and the fromBaseUrl test
 * checks the way back through parse. Separate tables cover the host rule and the image route.
 */
#include "app/core/values/server_address.h"

#include <QTest>

using namespace vorda;

// Makes the optional usable as a test column in fromBaseUrl_data. The macro has to stand at global
// scope, ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestServerAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The address as the form reads it and the rules it is then held to, in one table:
    // whatever passes both validators makes a base address the station can use.
    void parse_data()
    {
        // The first three columns are the input, the next four the expected parts and base
        // address, the last two the verdicts of the validators. Cells fill the columns from left
        // to right, so a new column means a new cell in every row at the same place.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expectedPort");
        QTest::addColumn<bool>("expectedHttps");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("hostValid");
        QTest::addColumn<bool>("portValid");

        // A field still holding 5000 gives way to a port written in the address, so 8080 is used
        // here. With 7000 in the field, as in the next row, the field wins and the written 8080 is
        // cut off the host and dropped.
        QTest::newRow("port written after the host, field at default")
            << "192.168.0.10:8080" << "5000" << false << "192.168.0.10" << "8080" << false
            << "http://192.168.0.10:8080" << true << true;
        QTest::newRow("port field other than the default wins")
            << "192.168.0.10:8080" << "7000" << false << "192.168.0.10" << "7000" << false
            << "http://192.168.0.10:7000" << true << true;
        QTest::newRow("empty port field takes the written port")
            << "servidor:8080" << "" << false << "servidor" << "8080" << false
            << "http://servidor:8080" << true << true;
        // Outer blanks go and the scheme is matched in any case, but the host keeps its capitals
        // at this stage; they are lost only when the base address is read back.
        QTest::newRow("https scheme in any case turns https on")
            << "  HtTpS://Servidor  " << "5000" << false << "Servidor" << "5000" << true
            << "https://Servidor:5000" << true << true;
        // A written scheme beats the switch in both directions: https comes in as true here and
        // leaves as false.
        QTest::newRow("http scheme turns https off")
            << "http://servidor" << "5000" << true << "servidor" << "5000" << false
            << "http://servidor:5000" << true << true;
        QTest::newRow("HTTP scheme in capitals turns https off")
            << "HTTP://servidor" << "5000" << true << "servidor" << "5000" << false
            << "http://servidor:5000" << true << true;
        QTest::newRow("no scheme: the switch decides")
            << "servidor" << "5000" << true << "servidor" << "5000" << true
            << "https://servidor:5000" << true << true;
        // The path has to be cut as well as the scheme, or the text after the last colon would be
        // 8443/v1/status and no port would be found.
        QTest::newRow("scheme, port and path split up")
            << "https://api.loja.local:8443/v1/status" << "5000" << false << "api.loja.local"
            << "8443" << true << "https://api.loja.local:8443" << true << true;
        QTest::newRow("upper-case scheme, port and path")
            << "HTTPS://h:9/abc" << "5000" << false << "h" << "9" << true << "https://h:9" << true << true;
        QTest::newRow("path dropped")
            << "servidor/api" << "5000" << false << "servidor" << "5000" << false
            << "http://servidor:5000" << true << true;
        // The colons inside the brackets belong to the address, so none of them may be taken as
        // the start of a port; only a colon after the closing bracket, as in the next row, splits
        // one off.
        QTest::newRow("bracketed IPv6")
            << "[fe80::1]" << "5000" << false << "[fe80::1]" << "5000" << false
            << "http://[fe80::1]:5000" << true << true;
        QTest::newRow("bracketed IPv6 with a port")
            << "[fe80::1]:8080" << "5000" << false << "[fe80::1]" << "8080" << false
            << "http://[fe80::1]:8080" << true << true;
        // With nothing in front of the colon there is no host to split off, so the whole text
        // stays the host and the port field applies. The base address is still built from these
        // parts, and the host validator is what refuses the entry.
        QTest::newRow("only colon is the first character")
            << ":8080" << "5000" << false << ":8080" << "5000" << false << "http://:8080:5000" << false << true;
        QTest::newRow("text after the colon is no number")
            << "servidor:abc" << "5000" << false << "servidor:abc" << "5000" << false
            << "http://servidor:abc:5000" << false << true;
        // Only http and https are recognised as schemes. The text is cut at the first slash like
        // any path, which leaves "ftp:" as a host that is then refused.
        QTest::newRow("another scheme")
            << "ftp://x" << "5000" << false << "ftp:" << "5000" << false << "http://ftp::5000" << false << true;
        QTest::newRow("colon without a port")
            << "h:" << "5000" << false << "h:" << "5000" << false << "http://h::5000" << false << true;
        // A signed number does count as a port when the address is split, unlike "abc" above. So
        // the host stays valid and the error is reported on the port.
        QTest::newRow("signed port written in the address")
            << "h:+80" << "5000" << false << "h" << "+80" << false << "http://h:+80" << true << false;
        QTest::newRow("negative port written in the address")
            << "h:-1" << "5000" << false << "h" << "-1" << false << "http://h:-1" << true << false;
        // A question mark does not end the host as a slash does. The port is still split off at
        // the colon, and the rest, "h?x=1", fails the host rule.
        QTest::newRow("query before the port")
            << "h?x=1:80" << "5000" << false << "h?x=1" << "80" << false << "http://h?x=1:80" << false << true;
        QTest::newRow("fragment") << "h#x" << "5000" << false << "h#x" << "5000" << false << "http://h#x:5000"
                                  << false << true;
        QTest::newRow("user before the host")
            << "user@h" << "5000" << false << "user@h" << "5000" << false << "http://user@h:5000" << false << true;
        // A field of blanks is treated like an empty one, and with no port in the address either
        // the default 5000 is filled in.
        QTest::newRow("empty port field gives 5000")
            << "servidor" << "  " << false << "servidor" << "5000" << false
            << "http://servidor:5000" << true << true;
        // Valid ports run from 1 to 65535; this row and the next ones hold both ends and the first
        // value outside each.
        QTest::newRow("port 0") << "servidor" << "0" << false << "servidor" << "0" << false
                                << "http://servidor:0" << true << false;
        QTest::newRow("port 1") << "servidor" << "1" << false << "servidor" << "1" << false
                                << "http://servidor:1" << true << true;
        QTest::newRow("port 65535") << "servidor" << " 65535 " << false << "servidor" << "65535" << false
                                    << "http://servidor:65535" << true << true;
        QTest::newRow("port 65536") << "servidor" << "65536" << false << "servidor" << "65536" << false
                                    << "http://servidor:65536" << true << false;
        QTest::newRow("port 65536 written in the address")
            << "servidor:65536" << "5000" << false << "servidor" << "65536" << false
            << "http://servidor:65536" << true << false;
        QTest::newRow("port with a letter") << "servidor" << "80a" << false << "servidor" << "80a" << false
                                            << "http://servidor:80a" << true << false;
        QTest::newRow("signed port in the field") << "servidor" << "+80" << false << "servidor" << "+80" << false
                                                  << "http://servidor:+80" << true << false;
        // This number does not fit in 64 bits. It has to be refused as text that is no valid port,
        // not wrapped round into some number that happens to be in range.
        QTest::newRow("port past every integer")
            << "servidor" << "99999999999999999999" << false << "servidor" << "99999999999999999999" << false
            << "http://servidor:99999999999999999999" << true << false;
    }

    void parse()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(bool, https);
        QFETCH(bool, hostValid);
        QFETCH(bool, portValid);
        const ServerAddress parsed = ServerAddress::parse(address, port, https);
        // QTEST looks up the expected value in the named column of the current row, so these
        // columns need no QFETCH.
        QTEST(parsed.host, "host");
        QTEST(parsed.port, "expectedPort");
        QTEST(parsed.https, "expectedHttps");
        QTEST(parsed.baseUrl(), "baseUrl");
        const std::optional<QString> hostError = ServerAddress::validateHost(parsed.host);
        QCOMPARE(!hostError.has_value(), hostValid);
        // The message is read only when there is one, since the optional is empty for an accepted
        // host.
        if (hostError)
            QCOMPARE(*hostError, QStringLiteral("Informe o endereço do servidor"));
        const std::optional<QString> portError = ServerAddress::validatePort(parsed.port);
        QCOMPARE(!portError.has_value(), portValid);
        if (portError)
            QCOMPARE(*portError, QStringLiteral("Porta inválida"));
        if (hostValid && portValid) {
            // What passes is saved and reads back as the same address (a host name in any case).
            const std::optional<ServerAddress> saved = ServerAddress::fromBaseUrl(parsed.baseUrl());
            // A failed QVERIFY returns from the slot, so the lines below never dereference an
            // empty optional.
            QVERIFY(saved);
            QCOMPARE(saved->host, parsed.host.toLower());
            QCOMPARE(saved->port, parsed.port);
            QCOMPARE(saved->https, parsed.https);
        }
    }

    // A host is a host name, an IPv4 address or a bracketed IPv6 address; nothing else
    // makes an address the station can reach.
    void hostRule_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("valid");
        QTest::newRow("name") << "servidor" << true;
        QTest::newRow("dotted name") << "servidor-01.loja.local" << true;
        QTest::newRow("Windows name with underscore") << "CAIXA_01" << true;
        QTest::newRow("IPv4") << "10.0.0.2" << true;
        QTest::newRow("IPv4 at its ends") << "255.255.255.0" << true;
        QTest::newRow("IPv6 loopback") << "[::1]" << true;
        QTest::newRow("IPv4-mapped IPv6") << "[::ffff:10.0.0.2]" << true;
        // Without brackets the colons of the address could not be told from the one before a port.
        QTest::newRow("IPv6 without brackets") << "fe80::1" << false;
        QTest::newRow("IPv6 with a zone") << "[fe80::1%eth0]" << false;
        QTest::newRow("not an IPv6 inside brackets") << "[servidor]" << false;
        // Text that has the shape of an IPv4 address but breaks its rules must not slip through as
        // a host name made of digit labels. The next three rows guard the same border, down to a
        // name whose last label is a number.
        QTest::newRow("IPv4 octet past 255") << "10.0.0.256" << false;
        QTest::newRow("three octets") << "10.0.2" << false;
        QTest::newRow("octet with a leading zero (read as octal elsewhere)") << "010.0.0.2" << false;
        QTest::newRow("numeric last label") << "servidor.1" << false;
        QTest::newRow("empty label") << "loja..local" << false;
        QTest::newRow("trailing dot") << "loja.local." << false;
        QTest::newRow("label starting with a hyphen") << "-servidor" << false;
        QTest::newRow("label ending with a hyphen") << "servidor-.local" << false;
        // DNS allows at most 63 characters in a label; this row and the next stand on either side
        // of that limit.
        QTest::newRow("label of 64 characters") << QString(64, QLatin1Char('a')) << false;
        QTest::newRow("label of 63 characters") << QString(63, QLatin1Char('a')) << true;
        // The host goes into the base address as it is, so characters with a meaning of their own
        // in a URL are refused here, not escaped.
        QTest::newRow("percent sign") << "serv%20idor" << false;
        QTest::newRow("accented letter") << "servidorão" << false;
        QTest::newRow("backslash") << "servidor\\x" << false;
    }

    void hostRule()
    {
        QFETCH(QString, host);
        QFETCH(bool, valid);
        const std::optional<QString> error = ServerAddress::validateHost(host);
        QCOMPARE(!error.has_value(), valid);
        if (error)
            QCOMPARE(*error, QStringLiteral("Informe o endereço do servidor"));
    }

    void validators()
    {
        // An absent value and one of blanks give the same message as a malformed host.
        QCOMPARE(ServerAddress::validateHost(std::nullopt), QStringLiteral("Informe o endereço do servidor"));
        QCOMPARE(ServerAddress::validateHost(QStringLiteral("   ")), QStringLiteral("Informe o endereço do servidor"));
        // Outer blanks are trimmed before the check, so only the inner one counts and brings its
        // own message. The same outer blanks around a single word pass two lines below.
        QCOMPARE(ServerAddress::validateHost(QStringLiteral(" meu servidor ")),
                 QStringLiteral("O endereço não pode ter espaços"));
        QCOMPARE(ServerAddress::validateHost(QStringLiteral(" servidor ")), std::nullopt);
        QCOMPARE(ServerAddress::validateAccount(QStringLiteral("  ")), QStringLiteral("Informe a conta"));
        QCOMPARE(ServerAddress::validateAccount(std::nullopt), QStringLiteral("Informe a conta"));
        QCOMPARE(ServerAddress::validateAccount(QStringLiteral("demo")), std::nullopt);
    }

    void fromBaseUrl_data()
    {
        // A cell must have exactly the type of its column, which is why the rows spell out
        // std::optional<QString> and do not stream a plain string.
        QTest::addColumn<std::optional<QString>>("saved");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("https");
        QTest::newRow("absent") << std::optional<QString>() << false << "" << "" << false;
        QTest::newRow("blanks") << std::optional<QString>(" ") << false << "" << "" << false;
        // A scheme with no host behind it gives no address at all, the same result as nothing
        // saved.
        QTest::newRow("unreadable") << std::optional<QString>("http://") << false << "" << "" << false;
        QTest::newRow("no port") << std::optional<QString>("http://servidor") << true << "servidor"
                                 << "5000" << false;
        QTest::newRow("https with port") << std::optional<QString>(" https://10.0.0.2:8443 ") << true
                                         << "10.0.0.2" << "8443" << true;
        // The brackets must come back with the host, since the host rule refuses an IPv6 address
        // without them.
        QTest::newRow("IPv6 keeps its brackets") << std::optional<QString>("http://[::1]:5001") << true
                                                 << "[::1]" << "5001" << false;
    }

    void fromBaseUrl()
    {
        QFETCH(std::optional<QString>, saved);
        QFETCH(bool, present);
        const std::optional<ServerAddress> address = ServerAddress::fromBaseUrl(saved);
        QCOMPARE(address.has_value(), present);
        // Rows with no address stop here, so their empty host and port cells are only fillers.
        if (!address)
            return;
        QTEST(address->host, "host");
        QTEST(address->port, "port");
        QTEST(address->https, "https");
        // What is saved reads back into the same address.
        QCOMPARE(ServerAddress::parse(address->host, address->port, address->https), *address);
    }

    void normalizeImageRoute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("expected");
        // The colon after a drive letter is not the end of a scheme. Drive paths, network shares
        // and full web addresses come back unchanged, whatever the switch says: the next row has
        // https on and stays a drive path.
        QTest::newRow("drive letter") << "D:/Ledrano" << false << "D:/Ledrano";
        QTest::newRow("drive with backslash") << "d:\\Ledrano" << true << "d:\\Ledrano";
        QTest::newRow("network share") << "\\\\servidor\\img" << false << "\\\\servidor\\img";
        QTest::newRow("web address") << "https://cdn/img" << false << "https://cdn/img";
        // Anything else is taken as a server and folder: it is trimmed and gets the scheme the
        // switch asks for.
        QTest::newRow("folder name, http") << " servidor/img " << false << "http://servidor/img";
        QTest::newRow("folder name, https") << "servidor/img" << true << "https://servidor/img";
        QTest::newRow("blanks") << "   " << true << "";
    }

    void normalizeImageRoute()
    {
        QFETCH(QString, text);
        QFETCH(bool, https);
        QTEST(ServerAddress::normalizeImageRoute(text, https), "expected");
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_server_address.moc"
