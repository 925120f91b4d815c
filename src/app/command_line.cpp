#include "app/command_line.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace trasfo::app {
namespace {

struct Option {
    std::string_view long_name;
    char short_name;  // '\0' for none
    void (*apply)(CommandLine&);
};

constexpr std::array options = {
    Option{"help", 'h', [](CommandLine& line) { line.request = Request::help; }},
    Option{"version", 'V', [](CommandLine& line) { line.request = Request::version; }},
    Option{"officina", '\0', [](CommandLine& line) { line.workshop = true; }},
};

void refuse(CommandLine& line, const std::string& why) {
    line.request = Request::refusal;
    line.refusal = "trasfo: " + why + "; usare \"trasfo --help\" per l'aiuto";
}

// NAME[=VALUE], the text after "--": an exact name, else the one option it abbreviates.
void apply_long_option(CommandLine& line, std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const Option* found = nullptr;
    int abbreviated = 0;
    for (const Option& option : options) {
        if (option.long_name == name) {
            found = &option;
            abbreviated = 1;
            break;
        }
        if (!name.empty() && option.long_name.starts_with(name)) {
            found = &option;
            ++abbreviated;
        }
    }
    const std::string shown = "--" + std::string(name);
    if (found == nullptr) {
        refuse(line, "opzione sconosciuta: " + shown);
    } else if (abbreviated > 1) {
        refuse(line, "opzione ambigua: " + shown);
    } else if (equals != std::string_view::npos) {
        refuse(line, "l'opzione --" + std::string(found->long_name) + " non vuole valori");
    } else {
        found->apply(line);
    }
}

// The letters after a single "-", each a short option, up to the first that decides.
void apply_short_options(CommandLine& line, std::string_view letters) {
    for (const char letter : letters) {
        const Option* found = nullptr;
        for (const Option& option : options) {
            if (option.short_name != '\0' && option.short_name == letter) {
                found = &option;
            }
        }
        if (found == nullptr) {
            refuse(line, "opzione sconosciuta: -" + std::string(1, letter));
        } else {
            found->apply(line);
        }
        if (line.request != Request::run) {
            return;
        }
    }
}

bool is_option(std::string_view argument) {
    return argument.size() > 1 && argument.front() == '-';
}

bool write_all(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

CommandLine read_command_line(std::span<const char* const> arguments) {
    CommandLine line;
    std::string first_operand;
    bool has_operand = false;
    bool options_ended = false;
    for (const char* raw : arguments) {
        const std::string_view argument(raw);
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (options_ended || !is_option(argument)) {
            if (!has_operand) {
                first_operand = argument;
                has_operand = true;
            }
        } else if (argument.starts_with("--")) {
            apply_long_option(line, argument.substr(2));
        } else {
            apply_short_options(line, argument.substr(1));
        }
        if (line.request != Request::run) {
            return line;
        }
    }
    if (has_operand) {
        refuse(line, "argomento non previsto: " + first_operand);
    }
    return line;
}

std::string usage_text() {
    return R"(Uso: trasfo [OPZIONE]
Calcola i piccoli trasformatori di alimentazione delle vecchie radio a valvole:
dalla tensione del primario, dall'induzione dei lamierini e da un massimo di
cinque secondari ricava le potenze, la sezione del nucleo, le spire e il filo
di ogni avvolgimento. Senza opzioni apre il modulo, che occupa un terminale di
almeno 80 colonne per 25 righe; i valori si cambiano con i tasti.

Opzioni:
  -h, --help        mostra questo aiuto ed esce
  -V, --version     mostra la versione e la licenza ed esce
      --officina    F2 apre l'officina: nucleo, avvolgimenti strato per strato,
                    filo da comprare e foglio di avvolgimento

Tasti:
  Su, Giù                campo precedente, campo seguente
  Destra, Sinistra       aumenta, diminuisce il valore di un passo piccolo
  + e - del tastierino   aumenta, diminuisce il valore di un passo grande
  Invio                  azzera tensione e corrente del secondario scelto
  PagSu, PagGiù          aggiunge, toglie mezzo watt per la sezione del nucleo
                         (anche Ctrl+Su, Ctrl+Giù)
  S                      parametri: rendimento, indici di sezione,
                         di trasferimento e di riempimento
  M, L                   salva, carica un progetto
  F                      scrive il prospetto da stampare, poi un breve suono
  F1                     la guida; q per tornare al modulo
  F2                     l'officina, con --officina (F2 o Esc per tornare)
  Esc                    esce subito, senza salvare

File, nella cartella da cui si avvia trasfo:
  param.dat              i quattro parametri del tasto S
  NOME.dat               un progetto salvato con M
  ultimo.dat             una seconda copia di ogni progetto salvato
  NOME.txt               un prospetto scritto con F
  velcor.dok             la guida, se c'è; altrimenti quella installata

Variabili d'ambiente:
  TRASFO_PIU_MENO=tastiera    il + e il - della tastiera principale cambiano
                              i valori in ogni terminale
  TRASFO_PIU_MENO=tastierino  solo quelli del tastierino, come sul PC
  TRASFO_AUDIO_DEVICE    il dispositivo ALSA del suono (altrimenti "default")
  ESCDELAY               i millisecondi di attesa dopo Esc (altrimenti 25)
  PAGER                  il programma che mostra la guida (altrimenti less)

La guida completa si apre con F1 nel programma; il manuale con "man trasfo".
)";
}

std::string version_text() {
    return "trasfo " TRASFO_VERSION R"(
Copyright © 2026 gli autori di trasfo
Licenza MIT <https://opensource.org/license/mit>.
Questo è software libero: lo si può modificare e ridistribuire.
Non c'è alcuna garanzia, nei limiti permessi dalla legge.
)";
}

std::optional<int> answer_command_line(const CommandLine& command_line, std::FILE* out,
                                       std::FILE* err, const std::string& charset) {
    std::string text;
    switch (command_line.request) {
        case Request::run:
            return std::nullopt;
        case Request::refusal:
            write_all(err, platform::text_in_charset(command_line.refusal + "\n", charset));
            return 2;
        case Request::help:
            text = usage_text();
            break;
        case Request::version:
            text = version_text();
            break;
    }
    if (!write_all(out, platform::text_in_charset(text, charset))) {
        const std::string why = std::strerror(errno);
        write_all(err, "trasfo: impossibile scrivere il testo: " + why + "\n");
        return 1;
    }
    return 0;
}

}  // namespace trasfo::app
