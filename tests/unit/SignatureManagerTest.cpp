#include "integrity/SignatureManager.h"
#include "support/LogFixture.h"

#include <QRegularExpression>
#include <array>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <thread>
#include <vector>

namespace quillmark {
namespace {

using Key = std::shared_ptr<EVP_PKEY>;

Key rsaKey(int bits) { return {EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)), EVP_PKEY_free}; }

/// The key as the library writes it, with a pass phrase if one is given.
QString pem(const Key &key, int selection, const char *structure, const char *passPhrase = nullptr) {
    OSSL_ENCODER_CTX *encoder = OSSL_ENCODER_CTX_new_for_pkey(key.get(), selection, "PEM", structure, nullptr);
    if (passPhrase != nullptr) {
        OSSL_ENCODER_CTX_set_cipher(encoder, "AES-128-CBC", nullptr);
        OSSL_ENCODER_CTX_set_passphrase(encoder, reinterpret_cast<const unsigned char *>(passPhrase),
                                        std::strlen(passPhrase));
    }
    unsigned char *text = nullptr;
    size_t length = 0;
    EXPECT_EQ(OSSL_ENCODER_to_data(encoder, &text, &length), 1);
    OSSL_ENCODER_CTX_free(encoder);
    const QByteArray result(reinterpret_cast<const char *>(text), static_cast<qsizetype>(length));
    OPENSSL_free(text);
    return QString::fromLatin1(result);
}
QString publicPem(const Key &key) { return pem(key, EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo"); }
QString privatePem(const Key &key) { return pem(key, EVP_PKEY_KEYPAIR, "PrivateKeyInfo"); }
QString traditionalPem(const Key &key) { return pem(key, EVP_PKEY_KEYPAIR, "type-specific"); }

/// The block with another label.
QString relabelled(QString text, const char *from, const char *to) {
    EXPECT_TRUE(text.contains(QLatin1String(from)));
    return text.replace(QLatin1String(from), QLatin1String(to));
}

/// An RSA key of 256 bits, which is too short for a signature over a SHA-1 digest.
constexpr const char *kShortPrivateKey = R"(-----BEGIN RSA PRIVATE KEY-----
MIGqAgEAAiEAuVdwmPipfHbMLZIOhsb/vfes7la5DaCTnVrml5Z0um8CAwEAAQIg
Z0Qb3W925309aAqgA2IvLRIMYTvMtMsQK5Uqo7PjQJECEQDDynTQJ3dIPJm8g4MT
D/fJAhEA8lZeWbiOZ0e7qEVOXOIsdwIQHUlMXdJ5cjG2YU9erNxHmQIQTCaby3HV
PdsquvvcXg+sjQIRAMCHiBvoYdBxZyU1M1X4Igs=
-----END RSA PRIVATE KEY-----
)";
constexpr const char *kShortPublicKey = R"(-----BEGIN PUBLIC KEY-----
MDwwDQYJKoZIhvcNAQEBBQADKwAwKAIhALlXcJj4qXx2zC2SDobG/733rO5WuQ2g
k51a5peWdLpvAgMBAAE=
-----END PUBLIC KEY-----
)";

class Signatures : public test::LogFixture {
protected:
    Signatures() : log(logToFile(kLogLevelVerbose)) {
        _setStandardStreams(nullptr, nullptr); // mismatches are errors
        ERR_clear_error();
    }
    ~Signatures() override { EXPECT_EQ(ERR_peek_error(), 0UL) << "an error was left behind"; }

    QByteArray sign() const { return *manager.generateSignature(privatePem(key), data); }
    QStringList messages() const { return messagesOf(log); }
    /// Verifies what must not be, and expects one line of the library's error.
    void expectMismatch(const QByteArray &signature, const QString &publicKey, const QByteArray &signedData) {
        const qsizetype before = messages().size();
        EXPECT_FALSE(manager.verifySignature(signature, publicKey, signedData));
        const QStringList lines = messages();
        ASSERT_EQ(lines.size(), before + 1);
        static const QRegularExpression form(
            QStringLiteral("^Signature verify failed \\(error (-?[1-9][0-9]*), error:([0-9A-F]{8}):[^)]*:.+\\)$"));
        const auto match = form.match(lines.last());
        ASSERT_TRUE(match.hasMatch()) << lines.last().toStdString();
        EXPECT_EQ(match.captured(1).toInt(), match.captured(2).toInt(nullptr, 16));
        EXPECT_TRUE(contentsOf(log).contains("(ERR)"));
    }
    /// Verifies with a text that is no key.
    void expectNoPublicKey(const QString &text) {
        const QStringList before = messages();
        EXPECT_FALSE(manager.verifySignature(QByteArray(128, 'x'), text, data)) << text.toStdString();
        EXPECT_EQ(messages(), before) << "only a mismatch is logged";
    }
    void expectNoPrivateKey(const QString &text) {
        EXPECT_EQ(manager.generateSignature(text, data), std::nullopt) << text.toStdString();
        EXPECT_EQ(messages(), QStringList());
    }

    const SignatureManager &manager = SignatureManager::sharedManager();
    const Key key = rsaKey(1024);
    const QByteArray data = "What is to be signed";
    const QString log;
};

TEST_F(Signatures, OneManagerServesTheProcess) {
    EXPECT_EQ(&SignatureManager::sharedManager(), &SignatureManager::sharedManager());
}

TEST_F(Signatures, OfOurOwnAreVerified) {
    const QByteArray signature = sign();
    EXPECT_EQ(signature.size(), 128);
    EXPECT_TRUE(manager.verifySignature(signature, publicPem(key), data));
    EXPECT_EQ(messages().last(), QStringLiteral("Signature verified"));
}

TEST_F(Signatures, AreThoseOfPkcs1WithSha1) {
    const QByteArray signature = sign();
    const std::shared_ptr<EVP_MD_CTX> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    ASSERT_EQ(EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha1(), nullptr, key.get()), 1);
    EXPECT_EQ(EVP_DigestVerify(digest.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                               static_cast<size_t>(signature.size()),
                               reinterpret_cast<const unsigned char *>(data.constData()),
                               static_cast<size_t>(data.size())),
              1);
}

TEST_F(Signatures, AreTheSameWheneverTheyAreMade) { EXPECT_EQ(sign(), sign()); }

TEST_F(Signatures, ThatAreMadeAreLoggedInTheirPrintedForm) {
    const QByteArray hex = sign().toHex();
    QString printed = QStringLiteral("<") + QString::fromLatin1(hex.first(8));
    for (qsizetype at = 8; at < hex.size(); at += 8) {
        printed += u' ' + QString::fromLatin1(hex.mid(at, 8));
    }
    EXPECT_EQ(messages(), QStringList(QStringLiteral("Generated signature \"%1>\"").arg(printed)));
    EXPECT_TRUE(contentsOf(log).contains("(vrb)"));
}

TEST_F(Signatures, AreLoggedAtTheVerboseLevelOnly) {
    const QString other = initLogging(kLogLevelNormal, kLogLevelError, home.path(QStringLiteral("normal.log")));
    EXPECT_TRUE(manager.verifySignature(sign(), publicPem(key), data));
    EXPECT_EQ(messagesOf(other), QStringList());
}

TEST_F(Signatures, CoverEveryByteOfBinaryData) {
    const QByteArray bytes("\0\1\xff\0", 4);
    const auto signature = manager.generateSignature(privatePem(key), bytes);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(manager.verifySignature(*signature, publicPem(key), bytes));
    expectMismatch(*signature, publicPem(key), QByteArray("\0\1\xff", 3));
}

TEST_F(Signatures, AreNotVerifiedWhenAnArgumentIsEmpty) {
    const QByteArray signature = sign();
    const QStringList before = messages();
    for (const QByteArray &empty : {QByteArray(), QByteArray("")}) {
        EXPECT_FALSE(manager.verifySignature(empty, publicPem(key), data));
        EXPECT_FALSE(manager.verifySignature(signature, publicPem(key), empty));
    }
    EXPECT_FALSE(manager.verifySignature(signature, QString(), data));
    EXPECT_FALSE(manager.verifySignature(signature, QStringLiteral(""), data));
    EXPECT_EQ(messages(), before);
}

TEST_F(Signatures, AreNotMadeWhenAnArgumentIsEmpty) {
    EXPECT_EQ(manager.generateSignature(QString(), data), std::nullopt);
    EXPECT_EQ(manager.generateSignature(QStringLiteral(""), data), std::nullopt);
    EXPECT_EQ(manager.generateSignature(privatePem(key), QByteArray()), std::nullopt);
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(Signatures, TheLibraryIsNotTouchedWhenAnArgumentIsEmpty) {
    ERR_raise(ERR_LIB_USER, 7);
    EXPECT_FALSE(manager.verifySignature(QByteArray(), publicPem(key), data));
    EXPECT_EQ(manager.generateSignature(QString(), data), std::nullopt);
    EXPECT_EQ(ERR_GET_REASON(ERR_get_error()), 7);
}

TEST_F(Signatures, AnOlderErrorOfTheLibraryIsNotTakenForAMismatch) {
    const QByteArray signature = sign();
    ERR_raise(ERR_LIB_USER, 7);
    EXPECT_TRUE(manager.verifySignature(signature, publicPem(key), data));
    ERR_raise(ERR_LIB_USER, 7);
    expectMismatch(signature, publicPem(key), "other data");
    EXPECT_FALSE(messages().last().contains(QStringLiteral("error %1,").arg(ERR_PACK(ERR_LIB_USER, 0, 7))));
}

TEST_F(Signatures, OfThreadsSideBySideAreVerified) {
    const QByteArray signature = sign();
    const QString publicKey = publicPem(key);
    std::vector<std::thread> threads;
    std::atomic<int> verified{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                verified += manager.verifySignature(signature, publicKey, data) ? 1 : 0;
                verified += manager.verifySignature(signature, publicKey, "other data") ? 1 : 0;
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(verified, 20);
}

// Keys

TEST_F(Signatures, AreMadeWithBothFormsOfPrivateKeys) {
    EXPECT_TRUE(privatePem(key).startsWith(QStringLiteral("-----BEGIN PRIVATE KEY-----")));
    EXPECT_TRUE(traditionalPem(key).startsWith(QStringLiteral("-----BEGIN RSA PRIVATE KEY-----")));
    EXPECT_EQ(manager.generateSignature(traditionalPem(key), data), sign());
}

TEST_F(Signatures, AKeyMayStandBetweenOtherTexts) {
    const QByteArray signature = sign();
    const QString other = QStringLiteral("Some text\n-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    EXPECT_TRUE(manager.verifySignature(signature, other + publicPem(key) + QStringLiteral("\nmore"), data));
    EXPECT_EQ(manager.generateSignature(other + privatePem(key) + QStringLiteral("\nmore"), data), signature);
}

TEST_F(Signatures, AKeyMayHaveTheLineEndsOfAnotherSystem) {
    EXPECT_TRUE(manager.verifySignature(sign(), relabelled(publicPem(key), "\n", "\r\n"), data));
}

TEST_F(Signatures, ABlockLabelledRsaPublicKeyIsNotAccepted) {
    const QString rsaPublicKey = pem(key, EVP_PKEY_PUBLIC_KEY, "type-specific");
    ASSERT_TRUE(rsaPublicKey.startsWith(QStringLiteral("-----BEGIN RSA PUBLIC KEY-----")));
    expectNoPublicKey(rsaPublicKey);
    expectNoPublicKey(relabelled(rsaPublicKey, "RSA PUBLIC KEY", "PUBLIC KEY"));
    expectNoPublicKey(relabelled(publicPem(key), "PUBLIC KEY", "RSA PUBLIC KEY"));
}

TEST_F(Signatures, ThePublicHalfOfAPrivateKeyIsNotTaken) {
    expectNoPublicKey(privatePem(key));
    expectNoPublicKey(traditionalPem(key));
    expectNoPublicKey(relabelled(privatePem(key), "PRIVATE", "PUBLIC"));
}

TEST_F(Signatures, APublicKeySignsNothing) {
    expectNoPrivateKey(publicPem(key));
    expectNoPrivateKey(relabelled(publicPem(key), "PUBLIC", "PRIVATE"));
    expectNoPrivateKey(relabelled(publicPem(key), "PUBLIC", "RSA PRIVATE"));
}

TEST_F(Signatures, ARsaPrivateKeyUnderTheGeneralLabelIsNotAccepted) {
    expectNoPrivateKey(relabelled(traditionalPem(key), "RSA PRIVATE KEY", "PRIVATE KEY"));
}

TEST_F(Signatures, KeysOfOtherKindsAreRefused) {
    const Key curve(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    const Key edwards(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    for (const Key &other : {curve, edwards}) {
        expectNoPublicKey(publicPem(other));
        expectNoPrivateKey(privatePem(other));
    }
    expectNoPrivateKey(traditionalPem(curve));
}

TEST_F(Signatures, KeysForAnotherRsaSchemeAreRefused) {
    const std::shared_ptr<EVP_PKEY_CTX> maker(EVP_PKEY_CTX_new_from_name(nullptr, "RSA-PSS", nullptr),
                                              EVP_PKEY_CTX_free);
    EVP_PKEY *made = nullptr;
    ASSERT_EQ(EVP_PKEY_keygen_init(maker.get()), 1);
    ASSERT_EQ(EVP_PKEY_generate(maker.get(), &made), 1);
    const Key pss(made, EVP_PKEY_free);
    expectNoPublicKey(publicPem(pss));
    expectNoPrivateKey(privatePem(pss));
}

TEST_F(Signatures, TheFirstPrivateKeyOfATextIsTheOne) {
    const Key curve(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    expectNoPrivateKey(privatePem(curve) + privatePem(key));
    EXPECT_TRUE(manager.generateSignature(privatePem(key) + privatePem(curve), data));
}

TEST_F(Signatures, APrivateKeyWithAPassPhraseIsRefusedAndNobodyIsAsked) {
    const QString encrypted = pem(key, EVP_PKEY_KEYPAIR, "PrivateKeyInfo", "secret");
    ASSERT_TRUE(encrypted.startsWith(QStringLiteral("-----BEGIN ENCRYPTED PRIVATE KEY-----")));
    expectNoPrivateKey(encrypted);
    expectNoPrivateKey(relabelled(encrypted, "ENCRYPTED ", ""));
    const QString traditional = pem(key, EVP_PKEY_KEYPAIR, "type-specific", "secret");
    ASSERT_TRUE(traditional.contains(QStringLiteral("Proc-Type: 4,ENCRYPTED")));
    expectNoPrivateKey(traditional);
}

TEST_F(Signatures, APublicKeyWithAPassPhraseIsRefusedAndNobodyIsAsked) {
    const QString header =
        QStringLiteral("-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,%1\n\n").arg(QString(32, u'A'));
    QString text = publicPem(key);
    expectNoPublicKey(text.replace(text.indexOf(QStringLiteral("-----\n")), 6, header));
}

TEST_F(Signatures, AKeyIsReadAsAscii) {
    const QByteArray signature = sign();
    const QStringList before = messages();
    EXPECT_FALSE(manager.verifySignature(signature, QStringLiteral("Schlüssel\n") + publicPem(key), data));
    EXPECT_FALSE(manager.verifySignature(signature, publicPem(key) + QStringLiteral("鍵"), data));
    EXPECT_EQ(manager.generateSignature(QStringLiteral("ü\n") + privatePem(key), data), std::nullopt);
    EXPECT_EQ(messages(), before);
    EXPECT_TRUE(manager.verifySignature(signature, QStringLiteral("key\n") + publicPem(key), data));
}

TEST_F(Signatures, TextsThatAreNoKeysAreRefusedSilently) {
    const QString whole = publicPem(key);
    const QString privateWhole = privatePem(key);
    expectNoPublicKey(QStringLiteral("no key"));
    expectNoPublicKey(QString(QChar(0)));
    expectNoPublicKey(QStringLiteral("-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----\n"));
    expectNoPublicKey(QStringLiteral("-----BEGIN PUBLIC KEY-----\n!!!!\n-----END PUBLIC KEY-----\n"));
    for (qsizetype length = 1; length < whole.size() - 6; length += 20) {
        expectNoPublicKey(whole.first(length));
    }
    for (qsizetype length = 1; length < privateWhole.size() - 6; length += 50) {
        expectNoPrivateKey(privateWhole.first(length));
    }
}

TEST_F(Signatures, AKeyThatIsTooShortMakesNone) { expectNoPrivateKey(QString::fromLatin1(kShortPrivateKey)); }

TEST_F(Signatures, AKeyThatIsTooShortVerifiesNone) {
    expectMismatch(QByteArray(32, '\1'), QString::fromLatin1(kShortPublicKey), data);
}

// What a signature can be, with keys of several sizes

class SignatureStates : public Signatures, public testing::WithParamInterface<int> {};

TEST_P(SignatureStates, OnlyTheRightOneIsVerified) {
    const Key signer = rsaKey(GetParam());
    const QString publicKey = publicPem(signer);
    const auto made = manager.generateSignature(privatePem(signer), data);
    ASSERT_TRUE(made);
    const QByteArray &right = *made;
    ASSERT_EQ(right.size(), GetParam() / 8);
    EXPECT_TRUE(manager.verifySignature(right, publicKey, data));

    QByteArray changed = right;
    changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
    for (const QByteArray &wrong : {changed, right.first(right.size() - 1), right + '\0',
                                    QByteArray(right.size(), '\0'), QByteArray(right.size(), '\xff'), right.toBase64(),
                                    right.toHex(), QByteArray("x"), *manager.generateSignature(privatePem(key), data),
                                    *manager.generateSignature(privatePem(signer), "other data")}) {
        expectMismatch(wrong, publicKey, data);
    }
    expectMismatch(right, publicKey, "other data");
    expectMismatch(right, publicKey, data + '\0');
    expectMismatch(right, publicPem(key), data);
    expectMismatch(right, publicPem(rsaKey(GetParam())), data);
}

INSTANTIATE_TEST_SUITE_P(KeysOfSeveralSizes, SignatureStates, testing::Values(1024, 2048, 4096));

} // namespace
} // namespace quillmark
