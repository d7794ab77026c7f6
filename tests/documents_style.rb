# markdownlint's style for the Markdown documents (tests/documents_test.cpp): one rule, no
# line of prose wider than 100 columns. Table rows and code blocks are left as they must be
# written.
rule 'MD013', :line_length => 100, :ignore_code_blocks => true, :tables => false
