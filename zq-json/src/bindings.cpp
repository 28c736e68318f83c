#include "zq_json/bindings.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "zq_json/rename.hpp"

namespace zq_json {
namespace {

using Kind = TypeExpression::Kind;

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

class Writer {
  public:
    explicit Writer(const TypeRegistry& registry) : registry_(registry) {}

    const NamedTypeDescription& named(const std::string& identity) const {
        const auto* d = registry_.find(identity);
        if (!d) throw std::logic_error("type not registered: " + identity);
        return *d;
    }

    std::string expr(const TypeExpression& t) const {
        switch (t.kind) {
            case Kind::Primitive:
                switch (t.primitive) {
                    case Primitive::Bool:
                        return "boolean";
                    case Primitive::String:
                        return "string";
                    default:
                        return "number";
                }
            case Kind::PlainNumber:
                return "number";
            case Kind::List: {
                std::string inner = expr(t.items.at(0));
                if (inner.find(" | ") != std::string::npos) inner = "(" + inner + ")";
                return inner + "[]";
            }
            case Kind::Map:
                return "{ [key in string]: " + expr(t.items.at(1)) + " }";
            case Kind::Nullable:
                return expr(t.items.at(0)) + " | null";
            case Kind::Reference:
                return named(t.identity).name;
            case Kind::Channel:
                return "Channel<" + expr(t.items.at(0)) + ">";
            case Kind::Record:
                return record(t.fields, Rename::None);
            case Kind::Enumeration:
                return "never";
            case Kind::Any:
                return "unknown";
        }
        return "unknown";
    }

    // The whole type of an argument or a result: a nullable reference is written as the referred
    // type's definition followed by " | null".
    std::string top_level(const TypeExpression& t) const {
        if (t.kind == Kind::Nullable && t.items.at(0).kind == Kind::Reference) {
            return definition(named(t.items.at(0).identity)) + " | null";
        }
        return expr(t);
    }

    std::string record(const std::vector<FieldDescription>& fields, Rename rule) const {
        std::string out = "{\n";
        for (const auto& f : fields) {
            out += render_doc_comment(f.doc, "\t");
            out += "\t" + rename_field(rule, f.name) + ": " + expr(f.type) + ",\n";
        }
        out += "}";
        return out;
    }

    std::string inline_fields(const std::vector<FieldDescription>& fields, Rename rule) const {
        std::string out;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) out += "; ";
            out += rename_field(rule, fields[i].name) + ": " + expr(fields[i].type);
        }
        return out;
    }

    std::string variant(const NamedTypeDescription& d, const VariantDescription& v) const {
        using P = VariantDescription::Payload;
        std::string name = quoted(rename_variant(d.rename, v.name));
        Rename field_rule =
            v.rename_fields != Rename::None ? v.rename_fields : d.rename_variant_fields;
        if (d.untagged) {
            switch (v.payload) {
                case P::Unit:
                    return "null";
                case P::Unnamed:
                    return expr(*v.unnamed);
                case P::Named:
                    return "{ " + inline_fields(v.fields, field_rule) + " }";
            }
        }
        if (d.tag.empty()) {
            switch (v.payload) {
                case P::Unit:
                    return name;
                case P::Unnamed:
                    return "{ " + rename_variant(d.rename, v.name) + ": " + expr(*v.unnamed) + " }";
                case P::Named:
                    return "{ " + rename_variant(d.rename, v.name) + ": { " +
                           inline_fields(v.fields, field_rule) + " } }";
            }
        }
        std::string out = "{ " + d.tag + ": " + name;
        if (v.payload == P::Unnamed) {
            out += "; " + (d.content.empty() ? std::string("value") : d.content) + ": " +
                   expr(*v.unnamed);
        } else if (v.payload == P::Named) {
            if (d.content.empty()) {
                out += "; " + inline_fields(v.fields, field_rule);
            } else {
                out += "; " + d.content + ": { " + inline_fields(v.fields, field_rule) + " }";
            }
        }
        return out + " }";
    }

    std::string definition(const NamedTypeDescription& d) const {
        if (d.definition.kind == Kind::Record) return record(d.definition.fields, d.rename);
        if (d.definition.kind != Kind::Enumeration) return expr(d.definition);
        std::string out;
        const auto& vs = d.definition.variants;
        for (std::size_t i = 0; i < vs.size(); ++i) {
            if (!vs[i].doc.empty()) {
                // A documented variant stands on lines of its own, after its comment.
                out += i == 0 ? "\n" : " |\n";
                out += render_doc_comment(vs[i].doc, "");
            } else if (i > 0) {
                out += " | ";
            }
            out += variant(d, vs[i]);
        }
        return out;
    }

  private:
    const TypeRegistry& registry_;
};

constexpr std::string_view kClosing =
    R"(/** Resolves a command's promise into its outcome: errors of the page's own making are thrown on. */
async function typedError<T, E>(
	result: Promise<T>,
): Promise<{ status: "ok"; data: T } | { status: "error"; error: E }> {
	try {
		return { status: "ok", data: await result };
	} catch (e) {
		if (e instanceof Error) throw e;
		return { status: "error", error: e as any };
	}
}
)";

}  // namespace

std::string render_doc_comment(std::string_view doc, std::string_view indent) {
    if (doc.empty()) return {};
    auto lines = split_lines(doc);
    std::string in(indent);
    if (lines.size() == 1) return in + "/**" + std::string(lines[0]) + " */\n";
    std::string out = in + "/**\n";
    for (auto line : lines) {
        if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        out += in + " * " + std::string(line);
        out += "\n";
    }
    out += in + " */\n";
    return out;
}

std::string render_bindings(const std::vector<CommandDescription>& commands,
                            const TypeRegistry& registry, std::string_view header) {
    Writer w(registry);
    std::string out(header);
    if (!out.empty() && out.back() != '\n') out += "\n";
    out +=
        "\n// Generated from the shell's command and type descriptions. Do not edit by hand.\n\n";
    out += "import { invoke as __invoke, type Channel } from \"./bridge\";\n\n";

    out += "/** Commands */\nexport const commands = {\n";
    for (const auto& c : commands) {
        out += render_doc_comment(c.doc, "\t");
        std::string params;
        std::string names;
        for (const auto& a : c.arguments) {
            std::string n = lower_camel(a.name);
            if (!params.empty()) {
                params += ", ";
                names += ", ";
            }
            params += n + ": " + w.top_level(a.type);
            names += n;
        }
        std::string args_object = c.arguments.empty() ? "" : ", { " + names + " }";
        std::string call;
        switch (c.result.form) {
            case CommandResultDescription::Form::None:
                call = "__invoke<void>(\"" + c.name + "\"" + args_object + ")";
                break;
            case CommandResultDescription::Form::Plain:
                call = "__invoke<" + w.top_level(*c.result.success) + ">(\"" + c.name + "\"" +
                       args_object + ")";
                break;
            case CommandResultDescription::Form::Pair: {
                std::string ok = c.result.success ? w.top_level(*c.result.success) : "null";
                call.append("typedError<")
                    .append(ok)
                    .append(", ")
                    .append(w.top_level(c.result.error))
                    .append(">(__invoke(\"")
                    .append(c.name)
                    .append("\"")
                    .append(args_object)
                    .append("))");
                break;
            }
        }
        out.append("\t")
            .append(lower_camel(c.name))
            .append(": (")
            .append(params)
            .append(") => ")
            .append(call)
            .append(",\n");
    }
    out += "};\n\n";

    out += "/* Types */\n";
    std::vector<const NamedTypeDescription*> types;
    for (const auto& [id, d] : registry.types()) types.push_back(&d);
    std::sort(types.begin(), types.end(),
              [](const auto* a, const auto* b) { return a->name < b->name; });
    for (const auto* d : types) {
        out += render_doc_comment(d->doc, "");
        std::string def = w.definition(*d);
        out += "export type " + d->name + " =" + (def.starts_with("\n") ? "" : " ") + def + ";\n\n";
    }

    out += kClosing;

    // The parameter names of every command in call order, so that the pages' client can name the
    // arguments it records without keeping its own copy of the command list.
    out += "\n/** Parameter names of each command, in call order. */\n";
    out +=
        "export const commandParameters: { readonly [command: string]: readonly string[] } = {\n";
    for (const auto& c : commands) {
        out += "\t" + lower_camel(c.name) + ": [";
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            if (i) out += ", ";
            out += "\"" + lower_camel(c.arguments[i].name) + "\"";
        }
        out += "],\n";
    }
    out += "};\n";
    return out;
}

zq::Status<std::string> export_bindings(const std::vector<CommandDescription>& commands,
                                        const TypeRegistry& registry, std::string_view header,
                                        const std::string& path) {
    std::string text;
    try {
        text = render_bindings(commands, registry, header);
    } catch (const std::exception& e) {
        return zq::fail(std::string(e.what()));
    }
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return zq::fail("cannot write " + tmp);
        f << text;
        f.flush();
        if (!f) return zq::fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        // Best effort: the failed replacement is what gets reported, not a leftover file.
        (void)std::remove(tmp.c_str());
        return zq::fail("cannot replace " + path);
    }
    return zq::ok();
}

}  // namespace zq_json
