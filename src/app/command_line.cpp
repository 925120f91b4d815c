#include "app/command_line.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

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
    Option{"classico", '\0', [](CommandLine& line) { line.classic = true; }},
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

// The design's name from the operand: the name whole (a comma is part of it), without the
// ".dat" a shell's completion adds, in any letter case.
std::string design_name_of(std::string_view operand) {
    constexpr std::string_view ending = ".dat";
    if (operand.size() > ending.size()) {
        const std::string_view tail = operand.substr(operand.size() - ending.size());
        if (std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            operand.remove_suffix(ending.size());
        }
    }
    return std::string(operand);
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
    std::optional<std::string> second_operand;
    bool options_ended = false;
    for (const char* raw : arguments) {
        const std::string_view argument(raw);
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (options_ended || !is_option(argument)) {
            if (!line.design) {
                line.design = design_name_of(argument);
            } else if (!second_operand) {
                second_operand = argument;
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
    if (second_operand) {
        refuse(line, "argomento non previsto: " + *second_operand);
    }
    return line;
}

bool runs_as_bench(const CommandLine& command_line, const std::optional<std::string>& officina) {
    if (command_line.classic) {
        return false;
    }
    return command_line.workshop || (officina && !officina->empty() && *officina != "0");
}

std::string usage_text() {
    return R"help(Uso: trasfo [OPZIONE]... [NOME]
Calcola i piccoli trasformatori di alimentazione delle vecchie radio a valvole:
dalla tensione del primario, dall'induzione dei lamierini e da un massimo di
cinque secondari ricava le potenze, la sezione del nucleo, le spire e il filo
di ogni avvolgimento. Senza opzioni apre il modulo, che occupa un terminale di
almeno 80 colonne per 25 righe; i valori si cambiano con i tasti. Con NOME
(o NOME.dat) apre il progetto NOME.dat, come L, NOME e Invio.

Opzioni, prima o dopo NOME:
  -h, --help        mostra questo aiuto ed esce
  -V, --version     mostra la versione e la licenza ed esce
      --officina    il banco del restauratore: F2 apre l'officina (nucleo,
                    avvolgimenti strato per strato, filo da comprare e foglio
                    di avvolgimento), i valori si scrivono con le cifre, Esc
                    annulla le domande e chiede prima di uscire senza salvare
      --classico    il programma classico, qualunque cosa dicano
                    TRASFO_OFFICINA e le altre opzioni

Tasti:
  Su, Giù                campo precedente, campo seguente
  Destra, Sinistra       aumenta, diminuisce il valore di un passo piccolo
  + e - del tastierino   aumenta, diminuisce il valore di un passo grande
  Invio                  azzera tensione e corrente del secondario scelto
  PagSu, PagGiù          aggiunge, toglie mezzo watt in più per la sezione
                         del nucleo (anche Ctrl+Su, Ctrl+Giù)
  S                      parametri: rendimento, indice di sezione, indice
                         di trasferimento e indice di ingombro
  M, L                   salva, carica un progetto
  F                      scrive il prospetto da stampare, poi un breve suono
  F1                     la guida; q per tornare al modulo
  F2                     l'officina, con --officina (F2 o Esc per tornare)
  Esc                    esce subito, senza salvare

Con --officina, in più:
  cifre, punto, virgola  scrivono il valore del campo nella sua unità ("0,06"
                         su una corrente è 0,060 A); = parte dal valore che
                         c'è; Invio lo imposta, Esc annulla
  Esc a una domanda      con la riga vuota annulla il comando ("annullato")
  Esc con modifiche      chiede "Uscire senza salvare? (s/n)"

File, nella cartella da cui si avvia trasfo:
  param.dat              i quattro parametri del tasto S, che li riscrive qui
  NOME.dat               un progetto salvato con M
  ultimo.dat             una seconda copia di ogni progetto salvato
  NOME.txt               un prospetto scritto con F
  NOME-avvolgimenti.txt  un foglio di avvolgimento scritto con F nell'officina
  velcor.dok             la guida, se c'è; altrimenti quella installata

Se la cartella non ha param.dat, si legge il primo che c'è di:
  $XDG_CONFIG_HOME/trasfo/param.dat (~/.config/trasfo/param.dat senza
  XDG_CONFIG_HOME), poi la copia installata con trasfo, con i valori consueti
  80, 1.35, 4.5 e 1.3. Per avere valori propri ovunque: copiare un param.dat
  in ~/.config/trasfo/.

Variabili d'ambiente:
  TRASFO_OFFICINA        non vuota e diversa da 0: come --officina
  TRASFO_COLORI=pc       i colori del PC in RGB, in ogni terminale
  TRASFO_COLORI=terminale  i colori della tavolozza del terminale
                         (senza la variabile: RGB dove il terminale li ha,
                         per COLORTERM=truecolor o 24bit o per la sua
                         descrizione terminfo)
  TRASFO_PIU_MENO=tastiera    il + e il - della tastiera principale cambiano
                              i valori in ogni terminale
  TRASFO_PIU_MENO=tastierino  solo quelli del tastierino, come sul PC
  TRASFO_AUDIO_DEVICE    il dispositivo ALSA del suono (altrimenti "default")
  ESCDELAY               i millisecondi di attesa dopo Esc (altrimenti 25)
  PAGER                  il programma che mostra la guida (altrimenti less)
  XDG_CONFIG_HOME, HOME  dove cercare param.dat (vedi sopra)

La guida completa si apre con F1 nel programma; il manuale con "man trasfo".
)help";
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
