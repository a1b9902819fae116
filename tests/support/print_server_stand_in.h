/*
 * Bytes from each client connection gather in that connection's own buffer, from which serve()
 * cuts whole HTTP requests. It unwraps each body and passes it to answer(), which decodes the IPP
 * message, appends it to the list a test reads through requests(), and writes the reply on the
 * same socket. All of this runs in socket signal handlers, so nothing is accepted or answered
 * unless the owning thread's event loop runs.
 */
#pragma once
// A print server of CUPS's kind on the loopback, for the print system's client library to hand
// jobs to where no print server runs: it answers the Internet Printing Protocol over HTTP as far as
// a job handed over needs (the printer's attributes, Create-Job, Send-Document): any printer asked
// for is there, idle, and every job is taken. It keeps
// what each request carried: its operation, its attributes and the document that followed.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class PrintServerStandIn {
public:
    struct Request {
        int operation = 0;
        QList<QPair<QByteArray, QByteArray>> attributes; // name and value as sent
        QByteArray document;

        // Gives the first value under the name, or an empty array if there is none; further values
        // of the same attribute are separate entries in the list.
        QByteArray attribute(const QByteArray& name) const
        {
            for (const auto& [key, value] : attributes)
                if (key == name)
                    return value;
            return {};
        }
    };
    static constexpr int createJob = 0x0005;
    static constexpr int getPrinterAttributes = 0x000b;
    static constexpr int sendDocument = 0x0006;

    PrintServerStandIn()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The handler shares ownership of the buffer, so a request that arrives in pieces
                // survives from one readyRead to the next.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    serve(*socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // "127.0.0.1:port", as CUPS_SERVER names a server.
    QByteArray address() const { return "127.0.0.1:" + QByteArray::number(server_.serverPort()); }
    const QList<Request>& requests() const { return requests_; }

private:
    // Answers every whole request the buffer holds, leaving what is not whole yet.
    void serve(QTcpSocket& socket, QByteArray& buffer)
    {
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buffer.left(headEnd).toLower();
            // serve() meets the same head again whenever more of the body arrives; the flag keeps
            // the interim answer from being sent twice.
            if (head.contains("expect: 100-continue") && !continued_) {
                socket.write("HTTP/1.1 100 Continue\r\n\r\n");
                continued_ = true;
            }
            QByteArray body;
            qsizetype end = 0;
            if (head.contains("transfer-encoding: chunked")) {
                qsizetype at = headEnd + 4;
                bool whole = false;
                // Each round takes one chunk: a hexadecimal size line, the data, a line end. For
                // "5\r\nhello\r\n0\r\n\r\n", counted from the body's start, the first needs 10
                // bytes and the empty one ends the body at 15. Returning early loses nothing, as
                // the buffer is still uncut and body is rebuilt next time.
                while (!whole) {
                    const qsizetype line = buffer.indexOf("\r\n", at);
                    if (line < 0)
                        return;
                    const qsizetype size = buffer.mid(at, line - at).trimmed().toLongLong(nullptr, 16);
                    if (buffer.size() < line + 2 + size + 2)
                        return;
                    body += buffer.mid(line + 2, size);
                    at = line + 2 + size + 2;
                    whole = size == 0;
                }
                end = at;
            } else {
                const qsizetype lengthAt = head.indexOf("content-length:");
                const qsizetype length =
                    lengthAt < 0 ? 0 : head.mid(lengthAt + 15, head.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
                if (buffer.size() < headEnd + 4 + length)
                    return;
                body = buffer.mid(headEnd + 4, length);
                end = headEnd + 4 + length;
            }
            // What remains may be the start of the next request on the same connection, hence the
            // loop.
            buffer.remove(0, end);
            continued_ = false;
            answer(socket, body);
        }
    }

    // Reads a big-endian number: bytes 00 0b give 11, getPrinterAttributes. The cast to quint8
    // stops a byte of 0x80 or more from being sign-extended over the higher bits.
    static int number(const QByteArray& bytes, qsizetype at, int size)
    {
        int value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint8(bytes.at(at + i));
        return value;
    }

    void answer(QTcpSocket& socket, const QByteArray& ipp)
    {
        Request request;
        // Eight bytes of version, operation and request id, then at least one tag; anything
        // shorter is neither recorded nor answered.
        if (ipp.size() < 9)
            return;
        request.operation = number(ipp, 2, 2);
        const QByteArray requestId = ipp.mid(4, 4);
        qsizetype at = 8;
        QByteArray name;
        while (at < ipp.size()) {
            const quint8 tag = quint8(ipp.at(at++));
            if (tag == 0x03)
                break;
            // Tags below 0x10 open an attribute group and carry no name or value.
            if (tag < 0x10)
                continue;
            const int nameLength = number(ipp, at, 2);
            at += 2;
            // An empty name marks a further value of the attribute before it, so the last name is
            // kept and the value is listed under it again.
            if (nameLength > 0)
                name = ipp.mid(at, nameLength);
            at += nameLength;
            const int valueLength = number(ipp, at, 2);
            at += 2;
            request.attributes.append({name, ipp.mid(at, valueLength)});
            at += valueLength;
        }
        request.document = ipp.mid(at);
        requests_.append(request);

        // Encodes tag, two-byte name length, name, two-byte value length and value: "job-id" with
        // its four-byte value takes 15 bytes.
        const auto attribute = [](quint8 tag, const QByteArray& key, const QByteArray& value) {
            QByteArray bytes(1, char(tag));
            bytes += char(key.size() >> 8);
            bytes += char(key.size() & 0xff);
            bytes += key;
            bytes += char(value.size() >> 8);
            bytes += char(value.size() & 0xff);
            return bytes + value;
        };
        // Version 2.0 and a success status, then the client's own request id, by which it matches
        // reply to request.
        QByteArray reply = QByteArray::fromHex("02000000") + requestId;
        reply += char(0x01);
        reply += attribute(0x47, "attributes-charset", "utf-8");
        reply += attribute(0x48, "attributes-natural-language", "en");
        if (request.operation == getPrinterAttributes) {
            // The printer asked for: one named as asked, idle and taking jobs.
            const QByteArray uri = request.attribute("printer-uri");
            reply += char(0x04);
            reply += attribute(0x42, "printer-name", uri.mid(uri.lastIndexOf('/') + 1));
            reply += attribute(0x45, "printer-uri-supported", uri);
            reply += attribute(0x23, "printer-state", QByteArray::fromHex("00000003"));
            reply += attribute(0x44, "printer-state-reasons", "none");
            reply += attribute(0x22, "printer-is-accepting-jobs", QByteArray::fromHex("01"));
            reply += attribute(0x23, "printer-type", QByteArray::fromHex("00000004"));
        } else {
            // Every other operation gets this same job, number 42, so tests tell jobs apart by the
            // recorded requests.
            reply += char(0x02);
            reply += attribute(0x21, "job-id", QByteArray::fromHex("0000002a"));
            reply += attribute(0x23, "job-state", QByteArray::fromHex("00000003"));
        }
        reply += char(0x03);
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(reply.size())
                     + "\r\n\r\n" + reply);
    }

    QTcpServer server_;
    QList<Request> requests_;
    bool continued_ = false;
};
